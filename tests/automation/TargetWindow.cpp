/*
 * Shows a frameless window with three coloured targets and a hidden panel of noise, so that a test
 * can click it and see what arrived. A left press on a target runs its callback, which first
 * records the name through onPress and then shows, cuts or hides the panel. A left release records
 * the name through onRelease. The tests read both lists back, together with the target centres and
 * the panel's visibility.
 */
#include "TargetWindow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>

#include <functional>

namespace {

// A plain coloured rectangle that hands left presses and releases to its two callbacks. Both are
// called without a check, so neither may be empty.
class Target : public QWidget
{
public:
    Target(QWidget* parent, const QColor& colour, std::function<void()> onPress,
           std::function<void()> onRelease)
        : QWidget(parent), m_onPress(std::move(onPress)), m_onRelease(std::move(onRelease))
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, colour);
        setPalette(palette);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Other buttons leave no trace in the lists, so a recorded name proves a left click.
        if (event->button() == Qt::LeftButton)
            m_onPress();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_onRelease();
    }

private:
    std::function<void()> m_onPress;
    std::function<void()> m_onRelease;
};

// Random pixels compress badly, so showing or cutting the panel moves the
// PNG length of a screen capture by far more than any threshold in use.
class NoisePanel : public QWidget
{
public:
    explicit NoisePanel(QWidget* parent) : QWidget(parent)
    {
        // The fixed seed gives the same pixels on each run, which keeps captures comparable.
        QRandomGenerator random(7);
        m_noise = QImage(420, 360, QImage::Format_RGB32);
        for (int y = 0; y < m_noise.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_noise.scanLine(y));
            for (int x = 0; x < m_noise.width(); ++x)
                line[x] = 0xff000000u | (random.generate() & 0xffffffu);
        }
        resize(m_noise.size());
    }

    void cutInHalf()
    {
        m_cut = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // Once cut, 120 of the 360 rows are drawn and the white fill shows below them.
        const int rows = m_cut ? m_noise.height() / 3 : m_noise.height();
        painter.drawImage(QPoint(0, 0), m_noise, QRect(0, 0, m_noise.width(), rows));
    }

private:
    QImage m_noise;
    bool m_cut = false;
};

} // namespace

TargetWindow::TargetWindow(const QString& title) : QWidget(nullptr, Qt::FramelessWindowHint)
{
    setWindowTitle(title);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(119, 157, 238));
    setPalette(palette);

    // Builds the release callback for a name. The inner lambda holds its own copy of the name,
    // since the argument is gone when a release comes.
    auto released = [this](const QString& name) { return [this, name] { onRelease(name); }; };
    // The press callbacks use m_panel, which is set further down; they run only on a later mouse
    // event, when the constructor has finished.
    m_apply = new Target(
        this, Qt::darkGreen,
        [this] {
            onPress(QStringLiteral("apply"));
            m_panel->show();
        },
        released(QStringLiteral("apply")));
    m_submit = new Target(
        this, Qt::darkYellow,
        [this] {
            onPress(QStringLiteral("submit"));
            // A hidden panel is left whole, so submit without a prior apply changes nothing on the
            // screen.
            if (m_submitChangesPanel && m_panel->isVisible())
                static_cast<NoisePanel*>(m_panel)->cutInHalf();
        },
        released(QStringLiteral("submit")));
    m_close = new Target(
        this, Qt::darkRed,
        [this] {
            onPress(QStringLiteral("close"));
            m_panel->hide();
        },
        released(QStringLiteral("close")));
    m_apply->setGeometry(60, 60, 60, 40);
    m_submit->setGeometry(60, 160, 60, 40);
    m_close->setGeometry(60, 260, 60, 40);

    m_panel = new NoisePanel(this);
    m_panel->move(520, 60);
    m_panel->hide();
}

QPoint TargetWindow::applyCentre() const
{
    return m_apply->geometry().center();
}

QPoint TargetWindow::submitCentre() const
{
    return m_submit->geometry().center();
}

QPoint TargetWindow::closeCentre() const
{
    return m_close->geometry().center();
}

QPoint TargetWindow::emptySpot() const
{
    // Left of the panel, which starts at x 520, and below the targets, which end at y 299.
    return QPoint(300, 400);
}

void TargetWindow::openPanel()
{
    m_panel->show();
}

bool TargetWindow::panelShown() const
{
    return m_panel->isVisible();
}

void TargetWindow::onPress(const QString& target)
{
    m_presses << target;
}

void TargetWindow::onRelease(const QString& target)
{
    m_releases << target;
}
