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
            edgeOfTile[static_cast<std::size_t>(tile)] = at->second;
        }
    }

    int edgeCount() const { return static_cast<int>(from.size()); }
    int nodeCount() const { return static_cast<int>(halves.size()); }
};

int findRoot(std::vector<int>& parent, int node) {
    while (parent[static_cast<std::size_t>(node)] != node) {
        parent[static_cast<std::size_t>(node)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(node)])];
        node = parent[static_cast<std::size_t>(node)];
    }
    return node;
}

}  // namespace

int distinctTiles(PictureIndices indices) { return TileGraph(indices).edgeCount(); }

namespace {

std::size_t leastBytesOf(const TileGraph& graph) {
    std::vector<int> parent(static_cast<std::size_t>(graph.nodeCount()));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> balance(parent.size(), 0);  // out-degree - in-degree
    for (int edge = 0; edge < graph.edgeCount(); ++edge) {
        const int a = graph.from[static_cast<std::size_t>(edge)];
        const int b = graph.to[static_cast<std::size_t>(edge)];
        ++balance[static_cast<std::size_t>(a)];
        --balance[static_cast<std::size_t>(b)];
        parent[static_cast<std::size_t>(findRoot(parent, a))] = findRoot(parent, b);
    }
    // Every node is the end of some edge, so every connected part has at least one edge.
    std::vector<int> excess(parent.size(), 0);
    std::vector<bool> isPart(parent.size(), false);
    for (int node = 0; node < graph.nodeCount(); ++node) {
        const auto root = static_cast<std::size_t>(findRoot(parent, node));
        isPart[root] = true;
        excess[root] += std::max(0, balance[static_cast<std::size_t>(node)]);
    }
    std::size_t trails = 0;
    for (std::size_t root = 0; root < parent.size(); ++root) {
        if (isPart[root]) trails += static_cast<std::size_t>(std::max(1, excess[root]));
    }
    return std::size_t{PatternUnit} * (static_cast<std::size_t>(graph.edgeCount()) + trails);
}

}  // namespace

std::size_t leastPatternBytes(PictureIndices indices) { return leastBytesOf(TileGraph(indices)); }

PackingBound packingBound(PictureIndices indices) {
    const TileGraph graph(indices);
    return {graph.edgeCount(), leastBytesOf(graph)};
}

PatternLayout packPatterns(PictureIndices indices) {
    const TileGraph graph(indices);
    const int nodes = graph.nodeCount();
    const int joiner = nodes;  // the extra node that closes the trails of unbalanced parts
    // The tiles' edges, then joiner -> node for each unit of surplus out-degree and node -> joiner
    // for each of surplus in-degree: every node is balanced, and each part has a closed walk.
    std::vector<int> from = graph.from, to = graph.to;
    std::vector<int> balance(static_cast<std::size_t>(nodes), 0);
    for (int edge = 0; edge < graph.edgeCount(); ++edge) {
        ++balance[static_cast<std::size_t>(from[static_cast<std::size_t>(edge)])];
        --balance[static_cast<std::size_t>(to[static_cast<std::size_t>(edge)])];
    }
    for (int node = 0; node < nodes; ++node) {
        for (int b = balance[static_cast<std::size_t>(node)]; b > 0; --b) {
            from.push_back(joiner);
            to.push_back(node);
        }
        for (int b = balance[static_cast<std::size_t>(node)]; b < 0; ++b) {
            from.push_back(node);
            to.push_back(joiner);
        }
    }
    std::vector<std::vector<int>> out(static_cast<std::size_t>(nodes) + 1);
    for (std::size_t edge = 0; edge < from.size(); ++edge) out[static_cast<std::size_t>(from[edge])].push_back(static_cast<int>(edge));

    PatternLayout layout;
    layout.plainBytes = std::size_t{PatternBytes} * static_cast<std::size_t>(graph.edgeCount());
    std::vector<int> edgeUnit(static_cast<std::size_t>(graph.edgeCount()), 0);
    std::vector<std::size_t> next(out.size(), 0);
    bool inTrail = false;
    auto appendHalf = [&layout, &graph](int node) {
        const Half& half = graph.halves[static_cast<std::size_t>(node)];
        layout.bytes.insert(layout.bytes.end(), half.begin(), half.end());
    };
    // One closed walk from start (Hierholzer, without recursion), laid out as it is found: a real
    // edge continues the trail, an edge of the joiner ends it.
    auto walkFrom = [&](int start) {
        std::vector<std::pair<int, int>> stack{{start, -1}};  // (node, edge that reached it)
        std::vector<int> walk;
        while (!stack.empty()) {
            const int node = stack.back().first;
            auto& cursor = next[static_cast<std::size_t>(node)];
            if (cursor < out[static_cast<std::size_t>(node)].size()) {
                const int edge = out[static_cast<std::size_t>(node)][cursor++];
                stack.emplace_back(to[static_cast<std::size_t>(edge)], edge);
            } else {
                if (stack.back().second >= 0) walk.push_back(stack.back().second);
                stack.pop_back();
            }
        }
        std::reverse(walk.begin(), walk.end());
        for (const int edge : walk) {
            if (edge >= graph.edgeCount()) {
                inTrail = false;
                continue;
            }
            if (!inTrail) appendHalf(from[static_cast<std::size_t>(edge)]);
            inTrail = true;
            edgeUnit[static_cast<std::size_t>(edge)] = static_cast<int>(layout.bytes.size() / PatternUnit) - 1;
            appendHalf(to[static_cast<std::size_t>(edge)]);
        }
        inTrail = false;  // a closed walk of a balanced part ends its one trail
    };
    walkFrom(joiner);
    for (int node = 0; node < nodes; ++node) {
        if (next[static_cast<std::size_t>(node)] < out[static_cast<std::size_t>(node)].size()) walkFrom(node);
    }
    for (int tile = 0; tile < TileCount; ++tile) {
        layout.words[static_cast<std::size_t>(tile)] =
            static_cast<MapEntry>(edgeUnit[static_cast<std::size_t>(graph.edgeOfTile[static_cast<std::size_t>(tile)])]);
    }
    return layout;
}

}  // namespace s2draw
