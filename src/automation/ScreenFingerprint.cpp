#include "automation/ScreenFingerprint.h"

#include <QHashFunctions>

#include <algorithm>

ScreenFingerprint::ScreenFingerprint(const QImage& image)
{
    if (image.isNull())
        return;
    const QImage pixels = image.format() == QImage::Format_RGB32
                              ? image
                              : image.convertToFormat(QImage::Format_RGB32);
    m_width = pixels.width();
    m_height = pixels.height();
    const int columns = (m_width + kTileSize - 1) / kTileSize;
    const int rows = (m_height + kTileSize - 1) / kTileSize;
    m_tiles.assign(std::size_t(columns) * std::size_t(rows), 0);
    // Row by row, each tile's piece of the row chained onto the tile's hash.
    for (int y = 0; y < m_height; ++y) {
        const uchar* line = pixels.constScanLine(y);
        std::size_t* tile = m_tiles.data() + std::size_t(y / kTileSize) * std::size_t(columns);
        for (int column = 0; column < columns; ++column) {
            const int left = column * kTileSize;
            const int width = std::min(kTileSize, m_width - left);
            tile[column] =
                qHashBits(line + std::size_t(left) * 4, std::size_t(width) * 4, tile[column]);
        }
    }
}

int ScreenFingerprint::changedTiles(const ScreenFingerprint& other) const
{
    return changedTiles(other, {});
}

int ScreenFingerprint::changedTiles(const ScreenFingerprint& other, const Mask& ignored) const
{
    if (m_width != other.m_width || m_height != other.m_height)
        return std::max(tileCount(), other.tileCount());
    const bool masked = ignored.size() == m_tiles.size();
    int changed = 0;
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        changed += m_tiles[i] != other.m_tiles[i] && !(masked && ignored[i]) ? 1 : 0;
    return changed;
}

void ScreenFingerprint::addChangesTo(const ScreenFingerprint& other, Mask* mask) const
{
    mask->resize(m_tiles.size(), false);
    const bool sameSize = m_width == other.m_width && m_height == other.m_height;
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        if (!sameSize || m_tiles[i] != other.m_tiles[i])
            (*mask)[i] = true;
    }
}

int ScreenFingerprint::countSet(const Mask& mask)
{
    return int(std::count(mask.begin(), mask.end(), true));
}
