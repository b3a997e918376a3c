/*
 * Draws the program's icons with QPainter on transparent square pixmaps, so they need no image
 * files. Canvas gives every picture its clear background; AppIcon puts the same envelope at 16, 32
 * and 64 pixels into one QIcon, so Qt can choose the closest size for the tray and the title bar.
 * The two tool-bar pictures are single 32 x 32 images, the size BuildPages sets for its tool-bar
 * icons.
 */
#include "gui/mainwindow/AppIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace zz {

namespace {

QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap = Canvas(size);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0, 0, 128));
        p.setPen(Qt::NoPen);
        // The corner radius is a sixth of the side: 32 px gives about 5.3 px, 64 px about 10.7 px.
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        // An envelope: the server delivers documents.
        const QRectF env(size * 0.15, size * 0.28, size * 0.7, size * 0.46);
        p.setBrush(Qt::white);
        p.drawRect(env);
        // The pen grows with the icon but is never thinner than one pixel: 16 px gives 1, 64 px
        // gives 4.
        p.setPen(QPen(QColor(0, 0, 128), std::max(1.0, size / 16.0)));
        // Both flap lines end a little below the envelope's centre (0.04 of the side), so the flap
        // forms a V deeper than half the envelope.
        p.drawLine(env.topLeft(), QPointF(env.center().x(), env.center().y() + size * 0.04));
        p.drawLine(env.topRight(), QPointF(env.center().x(), env.center().y() + size * 0.04));
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon QueueAgainIcon() {
    QPixmap pixmap = Canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0, 128, 0);
    p.setPen(QPen(green, 4, Qt::SolidLine, Qt::FlatCap));
    // Qt counts angles in sixteenths of a degree and counter-clockwise from three o'clock: the arc
    // starts at 60° and sweeps 280°, so it leaves an 80° gap on the right; the arrow head sits at
    // the 60° end.
    p.drawArc(QRectF(6, 6, 20, 20), 60 * 16, 280 * 16);
    // Arrow head at the open end of the circle.
    QPainterPath head;
    head.moveTo(17, 1);
    head.lineTo(27, 8);
    head.lineTo(16, 13);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(head);
    return QIcon(pixmap);
}

QIcon DeleteJobIcon() {
    QPixmap pixmap = Canvas(32);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(24, 24));
    p.drawLine(QPointF(24, 8), QPointF(8, 24));
    return QIcon(pixmap);
}

}  // namespace zz
