/*
 * Paints the icons with QPainter on transparent pixmaps. A button glyph is chosen by a switch and
 * drawn on a 24 by 24 grid, while the program icons share one 32 by 32 picture and differ in a
 * single colour. Coordinates are fixed for those sizes, so a change of size alone would crop the
 * shapes or leave them in a corner.
 */
#include "widgets/glyphs.h"

#include <QPainter>
#include <QPolygonF>

namespace widgets {
namespace {

constexpr int kGlyphSize = 24;

QPixmap blank(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap's contents are undefined, so it must be cleared before anything is painted.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

void paintGlyph(QPainter& p, Glyph glyph) {
  p.setRenderHint(QPainter::Antialiasing);
  const QPen outline(QColor(40, 40, 40), 1.5);
  // Pen and brush stay in force until replaced: a case that sets neither again draws all its
  // shapes with this outline and its first brush.
  p.setPen(outline);
  switch (glyph) {
    case Glyph::SelectDevice:  // a plug with its cord
      p.setBrush(QColor(90, 120, 200));
      p.drawRoundedRect(QRectF(7, 9, 10, 9), 2, 2);
      p.drawLine(QPointF(10, 9), QPointF(10, 4));
      p.drawLine(QPointF(14, 9), QPointF(14, 4));
      p.drawLine(QPointF(12, 18), QPointF(12, 22));
      break;
    case Glyph::Statistics:  // three bars
      p.setBrush(QColor(60, 160, 60));
      p.drawRect(QRectF(4, 12, 4, 8));
      p.drawRect(QRectF(10, 6, 4, 14));
      p.drawRect(QRectF(16, 9, 4, 11));
      break;
    case Glyph::Setup: {  // a cog
      p.setBrush(QColor(150, 150, 150));
      // Eight teeth, 45 degrees apart, each drawn pointing up from the centre (12, 12) and then
      // turned. At i = 2 the turn is 90 degrees, so the tooth points right and spans x from 17 to
      // 22. Restoring the painter each time keeps the shifts and turns from adding up.
      for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45.0);
        p.drawRect(QRectF(-2, -10, 4, 5));
        p.restore();
      }
      // Painted after the teeth to cover their inner ends: they begin 5 from the centre, the disc
      // reaches 6.5, and so they stick out from there to 10.
      p.drawEllipse(QPointF(12, 12), 6.5, 6.5);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
      break;
    }
    case Glyph::Stop:
      p.setBrush(QColor(200, 30, 30));
      p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
      break;
    case Glyph::About:  // "i" in a circle
      p.setBrush(QColor(60, 110, 200));
      p.drawEllipse(QPointF(12, 12), 9, 9);
      // The dot of the "i" is a single point, so its size comes from the pen's width.
      p.setPen(QPen(Qt::white, 2.5));
      p.drawPoint(QPointF(12, 7.5));
      p.drawLine(QPointF(12, 11), QPointF(12, 17));
      break;
    case Glyph::Exit:  // a door with an arrow leaving it
      p.setBrush(QColor(170, 120, 70));
      p.drawRect(QRectF(4, 3, 10, 18));
      p.setPen(QPen(QColor(200, 30, 30), 2.5));
      p.drawLine(QPointF(10, 12), QPointF(21, 12));
      p.drawLine(QPointF(17, 8), QPointF(21, 12));
      p.drawLine(QPointF(17, 16), QPointF(21, 12));
      break;
    case Glyph::OpenJournal: {  // an open folder
      p.setBrush(QColor(230, 190, 80));
      p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 6), QPointF(11, 8), QPointF(20, 8), QPointF(20, 19),
                               QPointF(3, 19)}));
      p.setBrush(QColor(250, 215, 110));
      // The front is painted last, over the back of the folder; both share the bottom edge from
      // (3, 19) to (20, 19).
      p.drawPolygon(QPolygonF({QPointF(5, 11), QPointF(22, 11), QPointF(20, 19), QPointF(3, 19)}));
      break;
    }
    case Glyph::DownloadJournal:
    case Glyph::ReadFlash: {  // a sheet or a chip with an arrow into it
      // Both glyphs have the same shape and differ only in this fill. The arrow starts inside the
      // rectangle and ends at y = 21, below its lower edge at 17.
      p.setBrush(glyph == Glyph::ReadFlash ? QColor(70, 70, 70) : Qt::white);
      p.drawRect(QRectF(6, 3, 12, 14));
      p.setPen(QPen(QColor(30, 130, 30), 2.5));
      p.drawLine(QPointF(12, 8), QPointF(12, 21));
      p.drawLine(QPointF(8, 17), QPointF(12, 21));
      p.drawLine(QPointF(16, 17), QPointF(12, 21));
      break;
    }
  }
}

}  // namespace

QIcon glyphIcon(Glyph glyph) {
  QPixmap pixmap = blank(kGlyphSize);
  QPainter painter(&pixmap);
  paintGlyph(painter, glyph);
  // Painting must end before the pixmap is handed to the icon.
  painter.end();
  return QIcon(pixmap);
}

QIcon programIcon(ProgramIcon program) {
  // One picture, a screen with a trace, told apart by the trace's colour.
  static const QColor kTraces[] = {QColor(120, 230, 120), QColor(250, 200, 60), QColor(120, 200, 250),
                                   QColor(250, 120, 120)};
  QPixmap pixmap = blank(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 1.5));
  p.setBrush(QColor(40, 90, 160));
  p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
  // The enum's value is the index into kTraces, so Journal = 3 takes the fourth colour. A new
  // program needs a colour at its own position, or this reads past the array.
  p.setPen(QPen(kTraces[static_cast<int>(program)], 2));
  p.drawPolyline(QPolygonF({QPointF(6, 20), QPointF(11, 14), QPointF(16, 18), QPointF(21, 10), QPointF(26, 13)}));
  p.end();
  return QIcon(pixmap);
}

}  // namespace widgets
