// Tells the pages that show records when a record has been written, so that
// they follow the run without a restart.
#pragma once

#include <QObject>

class RecordNotifier : public QObject
{
    Q_OBJECT

public:
    static RecordNotifier* instance();

signals:
    void sigRecordWritten();

private:
    RecordNotifier() = default;
};
