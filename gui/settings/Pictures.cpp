/*
 * Draws the settings header banner and the three toolbar icons at run time with QPainter, each on
 * a transparent pixmap from Blank. The header scales its cog and fonts with its height, while the
 * icons are fixed 32 by 32 drawings.
 */
#include "gui/settings/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zz {
namespace {

constexpr int kIconSize = 32;

QPixmap Blank(int w, int h) {
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QPixmap SettingsHeaderPicture(int width, int height) {
    QPixmap pixmap = Blank(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs horizontally across the full width, from the darker colour at the left.
    QLinearGradient band(0, 0, width, 0);
    band.setColorAt(0, QColor(32, 74, 135));
    band.setColorAt(1, QColor(114, 159, 207));
    p.fillRect(pixmap.rect(), band);
    // A small cog on the left.
    const QPointF c(height / 2.0 + 4, height / 2.0);
    const double r = height * 0.32;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(c);
        p.rotate(i * 45.0);
        // Eight teeth sit one every 45 degrees, each a bar from 1.3r to 0.8r out from the centre.
        // The disc of radius r then covers their inner ends.
        p.drawRect(QRectF(-r * 0.18, -r * 1.3, r * 0.36, r * 0.5));
        p.restore();
    }
    p.drawEllipse(c, r, r);
    p.setBrush(QColor(32, 74, 135));
    p.drawEllipse(c, r * 0.42, r * 0.42);
    // Name and title.
    p.setPen(Qt::white);
    QFont title = p.font();
    title.setBold(true);
    title.setPointSizeF(height * 0.28);
    p.setFont(title);
    // Text starts just right of the teeth. With height 60, c.x is 34 and r is 19.2, so the text
    // begins at int(70.72) = 70.
    const int textLeft = int(c.x() + r * 1.6 + 6);
    p.drawText(QRect(textLeft, 0, width - textLeft, height / 2 + 4),
               Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("ZavuzaDa"));
    QFont sub = p.font();
    sub.setBold(false);
    sub.setPointSizeF(height * 0.17);
    p.setFont(sub);
    // The title's box ends 4 px below the middle and the subtitle's box starts there, so the two
    // lines meet without overlap.
    p.drawText(QRect(textLeft, height / 2 + 4, width - textLeft, height / 2 - 4),
               Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Ustawienia serwera eksportu"));
    return pixmap;
}

QIcon AddIcon() {
    QPixmap pixmap = Blank(kIconSize, kIconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(46, 139, 87));
    // Two 6 px bars crossing at the centre form a plus sign.
    p.drawRoundedRect(QRectF(13, 4, 6, 24), 2, 2);
    p.drawRoundedRect(QRectF(4, 13, 24, 6), 2, 2);
    return QIcon(pixmap);
}

QIcon EditIcon() {
    QPixmap pixmap = Blank(kIconSize, kIconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawing is rotated 45 degrees about the centre so the pencil lies diagonally.
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(240, 190, 60));
    p.drawRect(QRectF(-4, -13, 8, 20));
    QPainterPath tip;
    tip.moveTo(-4, 7);
    tip.lineTo(4, 7);
    tip.lineTo(0, 14);
    tip.closeSubpath();
    p.setBrush(QColor(230, 210, 170));
    p.drawPath(tip);
    return QIcon(pixmap);
}

QIcon DeleteIcon() {
    QPixmap pixmap = Blank(kIconSize, kIconSize);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Round-capped 5 px strokes between opposite corners of a 16 px square make the cross.
    p.setPen(QPen(QColor(200, 40, 40), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(8, 8, 24, 24);
    p.drawLine(24, 8, 8, 24);
    return QIcon(pixmap);
}

}  // namespace zz
