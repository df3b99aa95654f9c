#include "adapters/BuildPackageInfo.h"

#include "BuildInfo.h"

std::optional<PackageInfo::Facts> BuildPackageInfo::read() const
{
    return Facts{QStringLiteral(VELQUOR_VERSION_NAME), QStringLiteral(VELQUOR_BUILD_NUMBER),
                 QStringLiteral(VELQUOR_PACKAGE_NAME), QStringLiteral(VELQUOR_SYSTEM_PACKAGE)};
}
