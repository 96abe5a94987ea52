// Copies a rectangle of the screen and hands it out as a 32-bit bitmap file,
// so the bytes are the same whichever backend took the picture.
#pragma once

#include "platform/Platform.h"

#include <QByteArray>
#include <QImage>
#include <QObject>

#include <optional>

class ScreenCapture : public QObject
{
    Q_OBJECT

public:
    ScreenCapture(QObject* parent, int left, int top, int width, int height);
    ~ScreenCapture() override;

    // Takes the picture and holds it until captureImage() or destruction.
    void grabScreen();
    // The held picture as a bottom-up BMP file; empty when nothing is held.
    QByteArray toBmpBytes() const;
    // grabScreen(), decoded from toBmpBytes(); releases the picture afterwards.
    QImage captureImage();
    // grabScreen() handed over as it is: the same pixels as captureImage()
    // without the bitmap round trip, for callers that measure often.
    QImage takeImage();

    static constexpr int kFileHeaderSize = 14;
    static constexpr int kInfoHeaderSize = 40;
    static constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

private:
    void release();
    qint64 rowStride() const;

    int m_left;
    int m_top;
    int m_width;
    int m_height;
    int m_bitsPerPixel = 32;
    std::optional<platform::ScreenImage> m_held;
};
