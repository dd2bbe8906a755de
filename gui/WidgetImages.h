// The two textures the toolkit builds in code instead of loading them: the check mark and the
// dialogs' soft corner. Each handle is shared by every widget that draws it.
#pragma once

#include "renderer/Handles.h"

extern TextureID checkTexture;
extern TextureID cornerTexture;

// Forgets both textures; called whenever the renderer that owned them is destroyed, so the next
// draws build them again on the new one.
void resetWidgetTextures();
