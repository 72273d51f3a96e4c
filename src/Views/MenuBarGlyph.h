#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

class QPainter;
class QRectF;

// The tray icon's three images: a ring broken twice, with a crescent moon in the upper gap.
// Drawn as vectors on 18 × 18 units, so every size the tray asks for is sharp.
namespace MenuBarGlyph {

enum class State { idle, awake, melatonin };

// The glyph for `state` scaled into `target`, in `colour` (only its alpha varies).
void draw(QPainter& painter, const QRectF& target, State state, const QColor& colour);

// The glyph on a transparent square image of `pixels` × `pixels`.
QImage image(State state, int pixels, const QColor& colour = Qt::black);

// One shared icon per state, made on first use. It draws afresh at every size asked for, in
// the palette's text colour, and is a mask for hosts that tint it to suit their panel.
const QIcon& icon(State state);

} // namespace MenuBarGlyph
