#include "automation/ScreenCapture.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {

template <typename T> void putLittle(QByteArray& bytes, int offset, T value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

} // namespace

ScreenCapture::ScreenCapture(QObject* parent, int left, int top, int width, int height)
    : QObject(parent), m_left(left), m_top(top), m_width(width), m_height(height)
{
}

ScreenCapture::~ScreenCapture()
{
    release();
}

void ScreenCapture::grabScreen()
{
    release();
    platform::ScreenImage image =
        platform::instance().captureScreen({m_left, m_top, m_width, m_height});
    // A backend that could not deliver the whole rectangle leaves nothing held.
    const auto expected = static_cast<std::size_t>(qMax(m_width, 0)) *
                          static_cast<std::size_t>(qMax(m_height, 0)) * 4;
    if (image.width != m_width || image.height != m_height || expected == 0 ||
        image.pixels.size() != expected)
        return;
    m_held = std::move(image);
}

qint64 ScreenCapture::rowStride() const
{
    return ((qint64(m_width) * m_bitsPerPixel + 31) / 32) * 4;
}

QByteArray ScreenCapture::toBmpBytes() const
{
    if (!m_held)
        return {};
    const qint64 stride = rowStride();
    if (stride * m_height > std::numeric_limits<int>::max() - kPixelOffset)
        return {};
    const int fileSize = kPixelOffset + int(stride * m_height);

    QByteArray bytes(fileSize, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLittle<quint32>(bytes, 2, quint32(fileSize));
    putLittle<quint32>(bytes, 10, quint32(kPixelOffset));
    putLittle<quint32>(bytes, 14, quint32(kInfoHeaderSize));
    putLittle<qint32>(bytes, 18, m_width);
    putLittle<qint32>(bytes, 22, m_height); // positive: rows stored bottom-up
    putLittle<quint16>(bytes, 26, 1);
    putLittle<quint16>(bytes, 28, quint16(m_bitsPerPixel));

    const uint8_t* source = m_held->pixels.data();
    for (int row = 0; row < m_height; ++row) {
        const int sourceRow = m_height - 1 - row;
        std::memcpy(bytes.data() + kPixelOffset + row * stride,
                    source + qint64(sourceRow) * m_width * 4, std::size_t(m_width) * 4);
    }
    return bytes;
}

QImage ScreenCapture::captureImage()
{
    grabScreen();
    const QImage image = QImage::fromData(toBmpBytes());
    release();
    return image;
}

QImage ScreenCapture::takeImage()
{
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    return captureImage();
#else
    grabScreen();
    if (!m_held)
        return {};
    // Blue, green, red, 0 in memory is what RGB32 holds on a little-endian
    // machine; the image owns the pixels from here on.
    auto* pixels = new std::vector<uint8_t>(std::move(m_held->pixels));
    release();
    return QImage(
        pixels->data(), m_width, m_height, qsizetype(m_width) * 4, QImage::Format_RGB32,
        [](void* data) { delete static_cast<std::vector<uint8_t>*>(data); }, pixels);
#endif
}

void ScreenCapture::release()
{
    m_held.reset();
}
