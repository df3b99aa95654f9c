#include "foundation/PoolPoisoning.h"

bool isPoolPoisoningText(QStringView text)
{
    return text.contains(u"unsolicited response without request") ||
           text.contains(u"using the same HttpClient, are likely to fail");
}
