// Screenshots: the back buffer saved as a DDS file on the desktop, under the first free name of
// Screenshot00.dds to Screenshot99.dds, taken when the screenshot key asked for one, just before the
// frame is presented.
#include "framework/BaseApp.h"

#include "image/Image.h"

#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
    // deleted file is filled first. The file is created exclusively ("x"): a name that exists in
    // any form (a file we cannot read, a link, even one that points nowhere, or a file another
    // instance just made) is taken, so nothing is overwritten and nothing lands off the desktop.
    for (int n = 0; n < 100; n++) {
        digits[0] = char('0' + n / 10);
        digits[1] = char('0' + n % 10);
        FILE *file = std::fopen(name, "wbx");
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
