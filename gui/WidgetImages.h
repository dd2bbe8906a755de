// The two textures the toolkit builds in code instead of loading them: the check mark and the
// dialogs' soft corner. Each handle is shared by every widget that draws it.
#pragma once

#include <cstdint>

#include "renderer/Handles.h"

class Renderer;
class Image;
class Dialog;

extern TextureID checkTexture;
extern TextureID cornerTexture;

// Forgets both textures; called whenever the renderer that owned them is destroyed, so the next
// draws build them again on the new one.
void resetWidgetTextures();

// The pixels of each texture, RGBA8, one level; false only when the image cannot be made.
bool buildCheckImage(Image &image);
bool buildCornerImage(Image &image);

// Create the texture when its handle is -1; a failed creation leaves -1, so the next draw retries.
void createCheckTexture(Renderer *renderer, SamplerStateID sampler);
void createCornerTexture(Renderer *renderer, SamplerStateID sampler);

// The translucent panel of a dialog from (x0, y0) to (x1, y1): the colour fades out over the
// outer `border` pixels and the corners are rounded with the falloff texture.
void drawDialogBackground(Renderer *renderer, const float *color, SamplerStateID sampler, BlendStateID blend,
                          DepthStateID depth, float x0, float y0, float x1, float y1, float border);
