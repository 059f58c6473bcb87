#include "displaycheck.h"

// Elsewhere Qt's own report stands.
QString DisplayProblem()
{
    return {};
}
