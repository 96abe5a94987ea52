// A cheap stand-in for a screen picture: one hash per small square tile of
// its raw pixels. Two fingerprints tell how much of the picture changed
// without encoding or keeping the pixels.
#pragma once

#include <QImage>

#include <cstddef>
#include <vector>

class ScreenFingerprint
{
public:
    static constexpr int kTileSize = 16;
    // One flag per tile: the tiles a comparison leaves out.
    using Mask = std::vector<bool>;

    ScreenFingerprint() = default;
    explicit ScreenFingerprint(const QImage& image);

    bool isNull() const { return m_tiles.empty(); }
    int tileCount() const { return static_cast<int>(m_tiles.size()); }
    // Tiles whose pixels differ; pictures of different sizes differ everywhere.
    int changedTiles(const ScreenFingerprint& other) const;
    // The same, not counting the tiles set in `ignored`; a mask of another
    // size ignores nothing.
    int changedTiles(const ScreenFingerprint& other, const Mask& ignored) const;
    // Sets in `mask` (sized to this picture first) every tile that differs
    // from `other`; pictures of different sizes set every tile.
    void addChangesTo(const ScreenFingerprint& other, Mask* mask) const;
    static int countSet(const Mask& mask);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::size_t> m_tiles;
};
