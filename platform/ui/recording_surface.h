// A paint surface that draws nothing and remembers every call, so tests can
// check what a window paints: which rows, which texts, which colours.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/cell_surface.h"

namespace ui {

struct PaintOp {
    enum class Kind { Fill, Text };
    Kind kind = Kind::Fill;
    Rect rect;          // Fill: the rectangle; Text: the cell box the text covers
    Color color = 0;    // Fill colour or text colour
    Color back = 0;     // Text: the box colour when opaque
    bool opaque = false;
    std::string text;   // Text only (UTF-8 for DrawString)
    Rect clip;          // the clip in force (the paint rectangle when none was set)
};

class RecordingSurface : public CellSurface {
public:
    using Measure = std::function<FontMetrics(const Font&)>;
    // Without a measure function the system's fonts are measured.
    explicit RecordingSurface(Rect paintRect, Measure measure = {});

    void FillRect(const Rect& rect, Color color) override;
    // Recorded as a text (UTF-8) whose box is the string's measured width.
    void DrawString(Point origin, std::u16string_view text, Color color) override;

    const std::vector<PaintOp>& Ops() const { return ops_; }
    std::vector<PaintOp> Texts() const;
    std::vector<PaintOp> Fills() const;
    // Painting cost in text calls, which is what grows with careless painting.
    size_t TextCallCount() const;

private:
    void ApplyClip(const Rect& clip) override { clip_ = clip; }
    void UseFont(const Font&) override {}
    FontMetrics MetricsOf(const Font& font) const override { return measure_(font); }
    void DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) override;

    Rect clip_;
    Measure measure_;
    std::vector<PaintOp> ops_;
};

}  // namespace ui
