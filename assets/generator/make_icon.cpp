// Draws the program's icon, a roulette wheel seen from above, from one list
// of shapes: written out as SVG for scalable use and painted into the PNG
// sizes of the desktop's icon theme. Run through assets/make-assets.
//
//   make_icon OUTPUT_FOLDER

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double kSize = 256; // the SVG's view box
constexpr double kPi = 3.14159265358979323846;

// A disc (inner 0) or a ring sector between two radii and two angles
// (degrees, clockwise from the top), centred on the icon.
struct Shape {
    double inner;
    double outer;
    double from;
    double to;
    const char *colour;
};

std::vector<Shape> wheel()
{
    std::vector<Shape> s;
    s.push_back({0, 122, 0, 360, "#5a3418"}); // the wooden bowl
    s.push_back({0, 112, 0, 360, "#d9a520"}); // the gold rim
    // 37 pockets: the green zero, then red and black in turn.
    const double step = 360.0 / 37;
    for (int i = 0; i < 37; ++i) {
        const char *c = i == 0 ? "#1f8f3a" : (i % 2 ? "#c8102e" : "#181818");
        s.push_back({70, 106, i * step - step / 2, (i + 1) * step - step / 2, c});
    }
    s.push_back({0, 70, 0, 360, "#1b5e2f"}); // the cone
    s.push_back({0, 56, 0, 360, "#236f39"});
    for (int spoke = 0; spoke < 4; ++spoke) // the turret's arms
        s.push_back({10, 52, spoke * 90.0 + 40, spoke * 90.0 + 50, "#e8c04a"});
    s.push_back({0, 16, 0, 360, "#f2d779"}); // the turret
    return s;
}

// The ball resting in a pocket.
constexpr double kBallRadius = 10;
constexpr double kBallDistance = 88;
constexpr double kBallAngle = 3 * 360.0 / 37;

QPointF at(double radius, double degrees)
{
    const double a = (degrees - 90) * kPi / 180;
    return {kSize / 2 + radius * std::cos(a), kSize / 2 + radius * std::sin(a)};
}

QString svg_number(double v)
{
    return QString::number(v, 'f', 2);
}

QString svg_point(QPointF p)
{
    return svg_number(p.x()) + u' ' + svg_number(p.y());
}

QString svg(const std::vector<Shape> &shapes)
{
    QString out = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                                 "viewBox=\"0 0 256 256\">\n");
    for (const Shape &s : shapes) {
        if (s.to - s.from >= 360) {
            out += QStringLiteral("  <circle cx=\"128\" cy=\"128\" r=\"%1\" fill=\"%2\"/>\n")
                       .arg(svg_number(s.outer), QString::fromLatin1(s.colour));
            continue;
        }
        const int large = s.to - s.from > 180 ? 1 : 0;
        out += QStringLiteral("  <path d=\"M %1 A %2 %2 0 %3 1 %4 L %5 A %6 %6 0 %3 0 %7 Z\" fill=\"%8\"/>\n")
                   .arg(svg_point(at(s.outer, s.from)), svg_number(s.outer), QString::number(large),
                        svg_point(at(s.outer, s.to)), svg_point(at(s.inner, s.to)), svg_number(s.inner),
                        svg_point(at(s.inner, s.from)), QString::fromLatin1(s.colour));
    }
    const QPointF ball = at(kBallDistance, kBallAngle);
    out += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"#f8f8f8\" stroke=\"#9a9a9a\" "
                          "stroke-width=\"1.5\"/>\n</svg>\n")
               .arg(svg_number(ball.x()), svg_number(ball.y()), svg_number(kBallRadius));
    return out;
}

QImage png(const std::vector<Shape> &shapes, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kSize, size / kSize);
    p.setPen(Qt::NoPen);
    const QPointF centre(kSize / 2, kSize / 2);
    for (const Shape &s : shapes) {
        p.setBrush(QColor(QString::fromLatin1(s.colour)));
        if (s.to - s.from >= 360) {
            p.drawEllipse(centre, s.outer, s.outer);
            continue;
        }
        // Qt counts angles counter-clockwise from three o'clock.
        QPainterPath path;
        const QRectF outer(centre.x() - s.outer, centre.y() - s.outer, 2 * s.outer, 2 * s.outer);
        const QRectF inner(centre.x() - s.inner, centre.y() - s.inner, 2 * s.inner, 2 * s.inner);
        path.arcMoveTo(outer, 90 - s.from);
        path.arcTo(outer, 90 - s.from, -(s.to - s.from));
        path.arcTo(inner, 90 - s.to, s.to - s.from);
        path.closeSubpath();
        p.drawPath(path);
    }
    p.setBrush(QColor(0xf8, 0xf8, 0xf8));
    p.setPen(QPen(QColor(0x9a, 0x9a, 0x9a), 1.5));
    p.drawEllipse(at(kBallDistance, kBallAngle), kBallRadius, kBallRadius);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) + u'/' : QStringLiteral("./");
    const std::vector<Shape> shapes = wheel();
    bool ok = true;
    QFile file(out + QStringLiteral("dk-roulette.svg"));
    ok &= file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(svg(shapes).toUtf8()) > 0;
    file.close();
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        ok &= png(shapes, size).save(out + QStringLiteral("dk-roulette-%1.png").arg(size));
    if (!ok) {
        std::fprintf(stderr, "make_icon: could not write into %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
