// The locator's mapping from the page's answer to a screen point, on any
// answer the page could give and any view geometry: the result is nothing,
// or a point inside the view, on the screen in device pixels.
#include "FuzzSupport.h"
#include "trial/PageButtonLocator.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using FuzzSupport::require;
using Geometry = PageButtonLocator::ViewGeometry;

namespace {

// Wider than any desktop; narrow enough that QRect's own sums stay in range.
constexpr int kReach = 1 << 20;

// Any bit pattern: NaN, infinities and subnormals too; else a number of
// the size a page or a screen gives.
double anyDouble(FuzzedDataProvider& input, double low, double high)
{
    if (input.ConsumeBool())
        return input.ConsumeFloatingPointInRange<double>(low, high);
    const uint64_t bits = input.ConsumeIntegral<uint64_t>();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QVariant anyValue(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
    case 1:
        return anyDouble(input, -3000, 6000);
    case 2:
        return input.ConsumeIntegral<int>();
    case 3:
        return QString::fromStdString(input.ConsumeRandomLengthString(16));
    default:
        return {};
    }
}

int anyCoordinate(FuzzedDataProvider& input, int low, int high)
{
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(low, high)
                               : input.ConsumeIntegralInRange<int>(-kReach, kReach);
}

QRect anyRect(FuzzedDataProvider& input)
{
    const int x = anyCoordinate(input, -2000, 6000);
    const int y = anyCoordinate(input, -2000, 6000);
    const int width = std::abs(anyCoordinate(input, 0, 4000));
    const int height = std::abs(anyCoordinate(input, 0, 4000));
    return QRect(x, y, width, height);
}

// The view's rectangle in device pixels, worked out here on its own terms.
bool insideViewOnScreen(const QPoint& screen, const Geometry& geometry)
{
    const long double ratio = geometry.screenRatio;
    const QPoint origin = geometry.screenOrigin;
    const QRect& view = geometry.view;
    auto within = [&](int at, int start, int length, int from) {
        const long double low = from + (start - from) * ratio;
        const long double high = from + (static_cast<long double>(start) + length - from) * ratio;
        return at >= std::floor(low) && at < std::ceil(high);
    };
    return within(screen.x(), view.left(), view.width(), origin.x()) &&
           within(screen.y(), view.top(), view.height(), origin.y());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::startQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The answer first: a short input still makes one.
    QVariantMap answer;
    if (input.ConsumeBool())
        answer.insert(QStringLiteral("x"), anyValue(input));
    if (input.ConsumeBool())
        answer.insert(QStringLiteral("y"), anyValue(input));
    answer.insert(QStringLiteral("scrolled"), input.ConsumeBool());
    Geometry geometry;
    geometry.view = anyRect(input);
    // What a click can reach is part of the view, as the parents clip it.
    geometry.visible = geometry.view & anyRect(input);
    geometry.zoom = anyDouble(input, 0.2, 5);
    geometry.screenRatio = anyDouble(input, 0.5, 4);
    geometry.screenOrigin =
        QPoint(anyCoordinate(input, -4000, 4000), anyCoordinate(input, -4000, 4000));

    const auto target = PageButtonLocator::targetFromAnswer(answer, geometry);
    if (!target)
        return 0;
    require(geometry.visible.contains(target->global), "the point lies in the visible view");
    require(insideViewOnScreen(target->screen, geometry),
            "the point lies in the view's rectangle in device pixels");
    return 0;
}
