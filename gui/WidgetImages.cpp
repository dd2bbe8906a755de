// The process-wide handles of the generated widget textures.
#include "gui/WidgetImages.h"

TextureID checkTexture = HANDLE_NONE;
TextureID cornerTexture = HANDLE_NONE;

void resetWidgetTextures() {
    checkTexture = HANDLE_NONE;
    cornerTexture = HANDLE_NONE;
}
