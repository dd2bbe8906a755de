// A tiny file system of its own for tests of what a full disk does: a tmpfs of a few kilobytes
// mounted on a fresh folder, unmounted and removed when the object goes. Mounting needs the
// superuser; elsewhere `mounted()` is false and the test skips itself.
#pragma once

#if !defined(_WIN32)
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace zd::test {

class SmallDisk {
public:
    explicit SmallDisk(size_t bytes) {
        char dir[] = "/tmp/zd-small-disk.XXXXXX";
        if (!mkdtemp(dir)) return;
        path_ = dir;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        mounted_ = geteuid() == 0 && mount("tmpfs", dir, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) rmdir(path_.c_str());
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool mounted_ = false;
};

}  // namespace zd::test
#endif
