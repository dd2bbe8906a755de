// Screenshots: the back buffer saved as a DDS file on the desktop, under the first free name of
// Screenshot00.dds to Screenshot99.dds.
#include "framework/BaseApp.h"

#include "image/Image.h"

#include <shlobj.h>

#include <cstdio>
#include <cstring>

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
    // deleted file is filled first.
    for (int n = 0; n < 100; n++) {
        digits[0] = char('0' + n / 10);
        digits[1] = char('0' + n % 10);
        if (FILE *existing = std::fopen(name, "rb")) {
            std::fclose(existing);
            continue;
        }
        Image image;
        if (!captureScreenshot(image)) return false;
        return image.saveDDS(name);
    }
    return false;
}
