// Screenshots: the back buffer saved as a DDS file on the desktop, under the first free name of
// Screenshot00.dds to Screenshot99.dds, taken when the screenshot key asked for one, just before the
// frame is presented.
#include "framework/BaseApp.h"

#include "image/Image.h"

#include <shlobj.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// Windows' C runtime opens files in text mode unless told otherwise; POSIX has no such mode.
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

// Creates the file only if no file of that name exists, as one step of the file system, and hands
// it back as a stream for writing; null with errno set otherwise (EEXIST when the name is taken).
// fopen's "x" mode would say the same, but not every C runtime honours it (Windows' msvcrt takes
// it for an unknown letter and truncates), while O_CREAT | O_EXCL is both POSIX's and msvcrt's.
FILE *createExclusive(const char *name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_BINARY, 0666);
    if (fd < 0) return nullptr;
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        close(fd);
        std::remove(name);
        errno = error;
    }
    return file;
}

}  // namespace

void BaseApp::saveRequestedScreenshots() {
    for (; screenshotsRequested > 0; screenshotsRequested--) {
        if (!saveScreenshot()) showError("Couldn't save screenshot");
    }
}

bool BaseApp::saveScreenshot() {
    static const char suffix[] = "/Screenshot00.dds";
    char name[MAX_PATH + sizeof suffix];
    // Without a desktop folder there is no name to try; the buffer would hold nothing defined.
    if (!SHGetSpecialFolderPathA(nullptr, name, CSIDL_DESKTOPDIRECTORY, FALSE)) return false;
    size_t folderLength = strnlen(name, MAX_PATH);
    if (folderLength >= MAX_PATH) return false;
    std::memcpy(name + folderLength, suffix, sizeof suffix);
    char *digits = name + folderLength + std::strlen("/Screenshot");

    // The first of Screenshot00.dds to Screenshot99.dds that does not exist yet; a gap left by a
    // deleted file is filled first. The file is created exclusively: a name that exists in
    // any form (a file we cannot read, a link, even one that points nowhere, or a file another
    // instance just made) is taken, so nothing is overwritten and nothing lands off the desktop.
    for (int n = 0; n < 100; n++) {
        digits[0] = char('0' + n / 10);
        digits[1] = char('0' + n % 10);
        FILE *file = createExclusive(name);
        if (!file) {
            if (errno == EEXIST) continue;
            return false;
        }
        Image image;
        bool ok = captureScreenshot(image) && image.saveDDS(file);
        ok = std::fclose(file) == 0 && ok;
        // A torn or empty file would read back as a broken picture: leave none behind.
        if (!ok) std::remove(name);
        return ok;
    }
    return false;
}
