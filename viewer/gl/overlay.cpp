/*
 * Builds the overlay as a list of text lines and paints them at the top left over a translucent
 * black box. The first line is always the map, the frame time and the rate, and the last is always
 * the key help or its hint. The lines between depend on the toggles and on what the frame and the
 * info carry.
 */
#include "overlay.h"

#include <QFont>
#include <QStringList>

namespace viewer {

const char* KeyHelp() {
  return "W A S D / arrows  walk        mouse drag  look\n"
         "Space  jump      Shift  walk slowly\n"
         "F1  wireframe    F2  visible-face count\n"
         "F3  cursor ray   F4  shadow volume\n"
         "F5  overlay      H  these keys      Esc  quit";
}

void PaintOverlay(QPainter& painter, const FrameData& frame, const ViewToggles& toggles, const OverlayInfo& info) {
  // With the overlay toggled off nothing is painted, not even the key hint.
  if (!toggles.overlay) return;
  QStringList lines;
  lines << QString("%1   %2 ms   %3 fps")
               .arg(QString::fromStdString(info.map))
               .arg(info.frameMilliseconds, 0, 'f', 2)
               .arg(info.framesPerSecond, 0, 'f', 1);
  if (!info.caption.empty()) lines << QString::fromStdString(info.caption);
  if (!info.renderer.empty()) lines << QString::fromStdString(info.renderer);
  const CallTimes& t = frame.times;
  // The call times are in thousandths of the milliseconds shown: 2500 prints as 2.500.
  lines << QString("library %1 ms: culling %2  collision %3  animation %4  effects %5")
               .arg(t.library() / 1000, 0, 'f', 3)
               .arg(t.culling / 1000, 0, 'f', 3)
               .arg(t.collision / 1000, 0, 'f', 3)
               .arg(t.animation / 1000, 0, 'f', 3)
               .arg(t.effects / 1000, 0, 'f', 3);
  // The visible count comes from the frame, while the level's total and the drawn counts come from
  // info.
  if (toggles.faceCount) {
    lines << QString("faces: %1 visible of %2, %3 drawn (%4 triangles)")
                 .arg(frame.visibleFaces.size())
                 .arg(info.faceCount)
                 .arg(info.drawnFaces)
                 .arg(info.drawnTriangles);
  }
  // This line appears whenever the frame traced a ray, whatever the toggles say.
  if (frame.ray.traced) {
    lines << (frame.ray.hit ? QString("ray: wall at %1 units, normal (%2, %3, %4)")
                                  .arg(frame.ray.distance, 0, 'f', 1)
                                  .arg(frame.ray.normal.x, 0, 'f', 2)
                                  .arg(frame.ray.normal.y, 0, 'f', 2)
                                  .arg(frame.ray.normal.z, 0, 'f', 2)
                            : QString("ray: no wall"));
  }
  if (toggles.wireframe) lines << "wireframe";
  if (toggles.shadowVolume) lines << QString("shadow volume: %1 meshes").arg(frame.shadowVolumes.size());
  // One of the two always ends the text, so the H key stays discoverable.
  lines << (info.showKeys ? QString(KeyHelp()) : QString("H: keys"));

  QFont font("DejaVu Sans Mono");
  font.setPixelSize(14);
  painter.setFont(font);
  const QString text = lines.join('\n');
  // The 2000 by 2000 rectangle only bounds the measurement, so the returned box hugs the text,
  // starting at (10, 10).
  const QRect box = painter.boundingRect(QRect(10, 10, 2000, 2000), Qt::AlignLeft | Qt::AlignTop, text);
  // The box is padded by 6 pixels on each side and 4 above and below, at alpha 150 of 255.
  painter.fillRect(box.adjusted(-6, -4, 6, 4), QColor(0, 0, 0, 150));
  painter.setPen(QColor(235, 235, 210));
  painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
}

}  // namespace viewer
