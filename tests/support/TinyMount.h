#pragma once
// A small tmpfs of a test's own, for a disk that fills up or a medium that refuses writes. Only
// root may mount one; without it mounted() is false and the test says that it skips.
#include <filesystem>

namespace s2draw::test {

class TinyMount {
public:
    // options as mount(8) takes them, e.g. "size=64k".
    TinyMount(const std::filesystem::path& at, const char* options);
    ~TinyMount();
    TinyMount(const TinyMount&) = delete;
    TinyMount& operator=(const TinyMount&) = delete;

    bool mounted() const { return mounted_; }
    bool makeReadOnly();

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

}  // namespace s2draw::test
