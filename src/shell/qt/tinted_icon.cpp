#include "shell/qt/tinted_icon.h"

#include <QPainter>

namespace vk::shell::qt {

QImage get_tinted_icon(const QString& path, const QColor& color) {
  QImage source(path);
  if (source.isNull()) return {};
  // SourceIn on a premultiplied copy paints the colour scaled by each
  // destination pixel's alpha, so the alpha channel survives untouched.
  QImage tinted = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), color);
  painter.end();
  return tinted.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace vk::shell::qt
