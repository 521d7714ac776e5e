// One-colour copies of images, for template icons whose shape alone matters.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace vk::shell::qt {

// An image of the same size as the file at `path` whose every pixel has
// `color` and the source pixel's alpha (a silhouette). A null image when the
// file cannot be read.
QImage get_tinted_icon(const QString& path, const QColor& color = QColor("#555555"));

}  // namespace vk::shell::qt
