// pindor --check-site: one site check in a window of its own, with the
// program's configuration and saved login; the findings go to standard
// output and what is missing to standard error, one line each.
#pragma once

class SiteCheckRun
{
public:
    SiteCheckRun() = delete;

    // After the application object and the log exist. Returns the exit code:
    // 0 when the list, the answer and the apply button were all found.
    static int exec();
};
