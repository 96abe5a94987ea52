#include "persistence/RecordNotifier.h"

RecordNotifier* RecordNotifier::instance()
{
    // Lives until the process ends, like the database connection.
    static RecordNotifier* notifier = new RecordNotifier;
    return notifier;
}
