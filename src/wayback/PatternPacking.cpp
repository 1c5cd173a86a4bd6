#include "wayback/PatternPacking.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace s2draw {

namespace {

constexpr int HalfBytes = PatternBytes / 2;
using Half = std::array<std::uint8_t, HalfBytes>;

std::string_view viewOf(const std::uint8_t* bytes, std::size_t size) {
    return {reinterpret_cast<const char*>(bytes), size};
}

// The picture's tiles as a graph: distinct halves are nodes (numbered in order of first sight),
// distinct tiles are edges from their top half to their bottom half.
struct TileGraph {
    std::vector<Half> halves;
    std::vector<int> from, to;         // per edge
    std::vector<int> edgeOfTile;       // per tile: its distinct tile's edge
    std::vector<TilePattern> patterns; // per edge

    explicit TileGraph(PictureIndices indices) {
        std::unordered_map<std::string_view, int> tileIds, halfIds;
        tileIds.reserve(TileCount);
        halfIds.reserve(2 * TileCount);
        patterns.reserve(TileCount);  // never moves, so the views into it stay valid
        halves.reserve(2 * TileCount);
        edgeOfTile.resize(TileCount);
        auto halfId = [&](const std::uint8_t* bytes) {
            Half half;
            std::copy_n(bytes, HalfBytes, half.begin());
            halves.push_back(half);
            const auto [at, added] = halfIds.try_emplace(viewOf(halves.back().data(), HalfBytes),
                                                         static_cast<int>(halves.size()) - 1);
            if (!added) halves.pop_back();
            return at->second;
        };
        for (int tile = 0; tile < TileCount; ++tile) {
            patterns.push_back(tilePatternOf(indices, tile));
            const auto [at, added] = tileIds.try_emplace(viewOf(patterns.back().data(), PatternBytes),
                                                         static_cast<int>(patterns.size()) - 1);
            if (!added) {
                patterns.pop_back();
            } else {
                from.push_back(halfId(patterns.back().data()));
                to.push_back(halfId(patterns.back().data() + HalfBytes));
            }
            edgeOfTile[tile] = at->second;
        }
    }

    int edgeCount() const { return static_cast<int>(from.size()); }
    int nodeCount() const { return static_cast<int>(halves.size()); }
};

int findRoot(std::vector<int>& parent, int node) {
    while (parent[node] != node) {
        parent[node] = parent[parent[node]];
        node = parent[node];
    }
    return node;
}

}  // namespace

int distinctTiles(PictureIndices indices) { return TileGraph(indices).edgeCount(); }

namespace {

// Out-degree less in-degree, per node.
std::vector<int> balanceOf(const TileGraph& graph) {
    std::vector<int> balance(graph.nodeCount(), 0);
    for (int edge = 0; edge < graph.edgeCount(); ++edge) {
        ++balance[graph.from[edge]];
        --balance[graph.to[edge]];
    }
    return balance;
}

std::size_t leastBytesOf(const TileGraph& graph) {
    std::vector<int> parent(graph.nodeCount());
    std::iota(parent.begin(), parent.end(), 0);
    for (int edge = 0; edge < graph.edgeCount(); ++edge) {
        parent[findRoot(parent, graph.from[edge])] = findRoot(parent, graph.to[edge]);
    }
    const std::vector<int> balance = balanceOf(graph);
    // Every node is the end of some edge, so every connected part has at least one edge.
    std::vector<int> excess(parent.size(), 0);
    std::vector<bool> isPart(parent.size(), false);
    for (int node = 0; node < graph.nodeCount(); ++node) {
        const int root = findRoot(parent, node);
        isPart[root] = true;
        excess[root] += std::max(0, balance[node]);
    }
    std::size_t trails = 0;
    for (std::size_t root = 0; root < parent.size(); ++root) {
        if (isPart[root]) trails += std::max(1, excess[root]);
    }
    return std::size_t{PatternUnit} * (graph.edgeCount() + trails);
}

}  // namespace

std::size_t leastPatternBytes(PictureIndices indices) { return leastBytesOf(TileGraph(indices)); }

PackingBound packingBound(PictureIndices indices) {
    const TileGraph graph(indices);
    return {graph.edgeCount(), leastBytesOf(graph)};
}

namespace {

// The tiles' edges, then joiner -> node for each unit of surplus out-degree and node -> joiner for
// each of surplus in-degree, where joiner is one node more: every node is balanced, and each
// connected part has a closed walk. The joiner's edges end trails.
struct BalancedGraph {
    int joiner;
    std::vector<int> from, to;          // per edge
    std::vector<std::vector<int>> out;  // per node, the joiner's last: the edges that leave it
};

BalancedGraph balanced(const TileGraph& graph) {
    BalancedGraph balanced{graph.nodeCount(), graph.from, graph.to, {}};
    const std::vector<int> balance = balanceOf(graph);
    for (int node = 0; node < graph.nodeCount(); ++node) {
        for (int b = balance[node]; b > 0; --b) {
            balanced.from.push_back(balanced.joiner);
            balanced.to.push_back(node);
        }
        for (int b = balance[node]; b < 0; ++b) {
            balanced.from.push_back(node);
            balanced.to.push_back(balanced.joiner);
        }
    }
    balanced.out.resize(graph.nodeCount() + 1);
    for (std::size_t edge = 0; edge < balanced.from.size(); ++edge) {
        balanced.out[balanced.from[edge]].push_back(static_cast<int>(edge));
    }
    return balanced;
}

// The trails laid out as they are walked: a trail's first half, then each tile's bottom half, so
// that each tile starts in the unit before its bottom half.
class TrailLayout {
public:
    TrailLayout(const TileGraph& graph, const BalancedGraph& balanced)
        : graph_(graph), balanced_(balanced), edgeUnit_(graph.edgeCount(), 0), next_(balanced.out.size(), 0) {}

    // Every closed walk, from the joiner's first (its edges start and end the trails of the
    // unbalanced parts), then from each node with edges not yet walked (a balanced part, one trail).
    void walkAll() {
        walkFrom(balanced_.joiner);
        for (int node = 0; node < graph_.nodeCount(); ++node) {
            if (next_[node] < balanced_.out[node].size()) walkFrom(node);
        }
    }

    std::vector<std::uint8_t> takeBytes() { return std::move(bytes_); }
    // The first unit of each distinct tile's pattern.
    int unitOf(int edge) const { return edgeUnit_[edge]; }

private:
    // One closed walk from start (Hierholzer, without recursion), laid out as it is found: a real
    // edge continues the trail, an edge of the joiner ends it.
    void walkFrom(int start) {
        std::vector<std::pair<int, int>> stack{{start, -1}};  // (node, edge that reached it)
        std::vector<int> walk;
        while (!stack.empty()) {
            const int node = stack.back().first;
            std::size_t& cursor = next_[node];
            if (cursor < balanced_.out[node].size()) {
                const int edge = balanced_.out[node][cursor++];
                stack.emplace_back(balanced_.to[edge], edge);
            } else {
                if (stack.back().second >= 0) walk.push_back(stack.back().second);
                stack.pop_back();
            }
        }
        std::reverse(walk.begin(), walk.end());
        bool inTrail = false;
        for (const int edge : walk) {
            if (edge >= graph_.edgeCount()) {
                inTrail = false;
                continue;
            }
            if (!inTrail) appendHalf(balanced_.from[edge]);
            inTrail = true;
            edgeUnit_[edge] = static_cast<int>(bytes_.size() / PatternUnit) - 1;
            appendHalf(balanced_.to[edge]);
        }
    }

    void appendHalf(int node) {
        const Half& half = graph_.halves[node];
        bytes_.insert(bytes_.end(), half.begin(), half.end());
    }

    const TileGraph& graph_;
    const BalancedGraph& balanced_;
    std::vector<std::uint8_t> bytes_;
    std::vector<int> edgeUnit_;        // per distinct tile
    std::vector<std::size_t> next_;    // per node: its first edge not yet walked
};

}  // namespace

PatternLayout packPatterns(PictureIndices indices) {
    const TileGraph graph(indices);
    const BalancedGraph balancedGraph = balanced(graph);
    TrailLayout trails(graph, balancedGraph);
    trails.walkAll();
    PatternLayout layout;
    layout.bytes = trails.takeBytes();
    layout.plainBytes = std::size_t{PatternBytes} * graph.edgeCount();
    for (int tile = 0; tile < TileCount; ++tile) {
        layout.words[tile] = static_cast<MapEntry>(trails.unitOf(graph.edgeOfTile[tile]));
    }
    return layout;
}

}  // namespace s2draw
