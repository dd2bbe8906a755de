// The label: a line of text that takes no input.
#pragma once

#include "gui/Widget.h"

class Label : public Widget {
public:
    Label(float x, float y, float w, float h, const char *text);
    ~Label() override;
    Label(const Label &) = delete;
    Label &operator=(const Label &) = delete;

    void draw(Renderer *renderer, FontID font, SamplerStateID sampler, BlendStateID blend, DepthStateID depth) override;

private:
    char *text;
};
