/*
 * Mounts a tmpfs for one test and detaches it at the end; without root, or if mounting fails, the
 * folder remains an ordinary one.
 */
#include "support/TinyMount.h"

#include <sys/mount.h>
#include <unistd.h>

namespace s2draw::test {

TinyMount::TinyMount(const std::filesystem::path& at, const char* options) : at_(at) {
    std::filesystem::create_directory(at_);
    mounted_ = geteuid() == 0 && ::mount("s2draw-test", at_.c_str(), "tmpfs", 0, options) == 0;
}

TinyMount::~TinyMount() {
    // MNT_DETACH succeeds even while files are open.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

bool TinyMount::makeReadOnly() {
    return ::mount(nullptr, at_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace s2draw::test
