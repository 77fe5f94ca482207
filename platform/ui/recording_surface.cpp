/*
 * Records each fill and text call as a PaintOp, together with the clip in force at the time, and
 * draws nothing. Clip changes are remembered, font selection does nothing, and metrics come from
 * the measure function. The query helpers filter the list by kind and keep call order.
 */
#include "platform/ui/recording_surface.h"

#include "platform/utf.h"

namespace ui {

RecordingSurface::RecordingSurface(Rect paintRect, Measure measure)
    : CellSurface(paintRect), clip_(paintRect), measure_(std::move(measure)) {
    // An empty function is replaced here, so MetricsOf never calls an empty std::function.
    if (!measure_) measure_ = [](const Font& f) { return MeasureFont(f); };
}

void RecordingSurface::FillRect(const Rect& rect, Color color) {
    PaintOp op;
    op.kind = PaintOp::Kind::Fill;
    op.rect = rect;
    op.color = color;
    op.clip = clip_;
    ops_.push_back(op);
}

void RecordingSurface::DrawCells(Point origin, std::string_view latin1, Color text, const Color* back) {
    const FontMetrics m = Metrics();
    PaintOp op;
    op.kind = PaintOp::Kind::Text;
    // Fixed-pitch fonts are all the layer promises here, so the box is exact for them.
    op.rect = {origin.x, origin.y, origin.x + int(latin1.size()) * m.zeroAdvance, origin.y + m.height};
    op.color = text;
    op.back = back ? *back : 0;
    // Without a back colour the box is recorded as transparent, with back 0.
    op.opaque = back != nullptr;
    op.text = std::string(latin1);
    op.clip = clip_;
    ops_.push_back(op);
}

void RecordingSurface::DrawString(Point origin, std::u16string_view text, Color color) {
    PaintOp op;
    op.kind = PaintOp::Kind::Text;
    // Strings record no back colour, so they are never opaque; the width comes from the selected
    // font.
    op.rect = {origin.x, origin.y, origin.x + StringWidth(SelectedFont(), text), origin.y + Metrics().height};
    op.color = color;
    op.text = platform::Utf16ToUtf8(text);
    op.clip = clip_;
    ops_.push_back(op);
}

std::vector<PaintOp> RecordingSurface::Texts() const {
    std::vector<PaintOp> out;
    for (const auto& op : ops_)
        if (op.kind == PaintOp::Kind::Text) out.push_back(op);
    return out;
}

std::vector<PaintOp> RecordingSurface::Fills() const {
    std::vector<PaintOp> out;
    for (const auto& op : ops_)
        if (op.kind == PaintOp::Kind::Fill) out.push_back(op);
    return out;
}

// Counts text ops without copying them, unlike Texts().
size_t RecordingSurface::TextCallCount() const {
    size_t n = 0;
    for (const auto& op : ops_)
        if (op.kind == PaintOp::Kind::Text) ++n;
    return n;
}

}  // namespace ui
