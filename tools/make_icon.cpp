// Draws the window icon, a small satellite with its signal, and writes it as a multi-size
// Windows icon plus a 256-pixel PNG for desktop entries.
//
//   make_icon OUT_DIR   -> OUT_DIR/talvori1_icon.ico, OUT_DIR/talvori1_icon.png
//
// ICO layout (all little-endian): a 6-byte header (0, type 1, count), one 16-byte entry per
// image (width, height, colours, reserved, planes, bits, size, offset; 0 stands for 256), then
// the images. Sizes below 256 are 32-bit DIBs (BITMAPINFOHEADER with twice the height, BGRA rows
// bottom-up, then an all-zero 1-bit AND mask); 256 is stored as PNG.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <vector>

namespace {

constexpr int SIZES[] = {16, 24, 32, 48, 64, 128, 256};

QImage draw_icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    const bool detailed = size >= 32;

    // Night-sky disc with a thin blue rim.
    p.setPen(QPen(QColor("#0284C7"), 10));
    p.setBrush(QColor("#0B0F1A"));
    p.drawEllipse(QRectF(8, 8, 240, 240));

    // The satellite, tilted, at the centre.
    p.save();
    p.translate(128, 132);
    p.rotate(-35);
    const QColor panel("#0284C7"), panel_edge("#38BDF8"), body("#CBD5E1");
    for (int side : {-1, 1}) {
        const QRectF wing(side < 0 ? -112 : 32, -26, 80, 52);
        p.setPen(QPen(panel_edge, detailed ? 5 : 10));
        p.setBrush(panel);
        p.drawRect(wing);
        if (detailed) {
            p.setPen(QPen(panel_edge, 3));
            for (int i = 1; i < 4; ++i) {
                const qreal x = wing.left() + i * wing.width() / 4;
                p.drawLine(QPointF(x, wing.top()), QPointF(x, wing.bottom()));
            }
            p.drawLine(QPointF(wing.left(), 0), QPointF(wing.right(), 0));
        }
        p.setPen(QPen(body, 8));
        p.drawLine(QPointF(side * 24, 0), QPointF(side * 32, 0));
    }
    p.setPen(QPen(QColor("#94A3B8"), 4));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(-24, -34, 48, 68), 8, 8);
    // Antenna and dish.
    p.setPen(QPen(body, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -34), QPointF(0, -58));
    p.setBrush(QColor("#38BDF8"));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(0, -62), 10, 10);
    p.restore();

    // Signal arcs from the antenna's side.
    if (detailed) {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 2; ++i) {
            p.setPen(QPen(QColor("#38BDF8"), 10, Qt::SolidLine, Qt::RoundCap));
            const qreal r = 30 + 20 * i;
            p.drawArc(QRectF(92 - r, 81 - r, 2 * r, 2 * r), 95 * 16, 80 * 16);
        }
    }
    return img;
}

void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray png_bytes(const QImage& img) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

QByteArray dib_bytes(const QImage& img) {
    const int n = img.width();
    QByteArray out;
    put32(out, 40);
    put32(out, quint32(n));
    put32(out, quint32(2 * n));  // colour rows plus mask rows
    put16(out, 1);
    put16(out, 32);
    for (int i = 0; i < 6; ++i) put32(out, 0);  // no compression, sizes and palette unused
    for (int y = n - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    const int mask_row = ((n + 31) / 32) * 4;
    out.append(QByteArray(mask_row * n, '\0'));
    return out;
}

QByteArray ico_bytes() {
    std::vector<QByteArray> images;
    for (int size : SIZES) {
        const QImage img = draw_icon(size);
        images.push_back(size == 256 ? png_bytes(img) : dib_bytes(img));
    }
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = SIZES[i];
        out.append(char(size == 256 ? 0 : size));
        out.append(char(size == 256 ? 0 : size));
        out.append(char(0));
        out.append(char(0));
        put16(out, 1);
        put16(out, 32);
        put32(out, quint32(images[i].size()));
        put32(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& img : images) out.append(img);
    return out;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // fonts and image plugins
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString ico = out.filePath("talvori1_icon.ico");
    const QString png = out.filePath("talvori1_icon.png");
    if (!write_file(ico, ico_bytes()) || !draw_icon(256).save(png, "PNG")) {
        std::fprintf(stderr, "[-] cannot write %s\n", qPrintable(out.path()));
        return 1;
    }
    std::printf("[+] %s\n[+] %s\n", qPrintable(ico), qPrintable(png));
    return 0;
}
