// The program's one top-level window: frameless, over the whole available
// screen area. Its constructor runs the start-up checks before building.
#pragma once

#include <QWidget>

class CShowWebMw : public QWidget
{
    Q_OBJECT

public:
    explicit CShowWebMw(QWidget* parent = nullptr);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void loadConfiguration();
    void openRecordDatabase();
    void buildWindow();
};
