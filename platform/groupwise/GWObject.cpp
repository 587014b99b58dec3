/*
 * Checks that a variant argument has the kind it must have, and records a failure text naming the
 * argument, the expected kind and the kind it actually has.
 */
#include "GWObject.h"

GWRESULT GWCheckKind(const CGWVariant& value, CGWVariant::Kind expected, const char* argument) {
    if (value.GetKind() == expected)
        return GW_S_OK;
    return GWFail(GW_E_INVALIDARG, QStringLiteral("The argument %1 must be %2, not %3.")
                                       .arg(QString::fromLatin1(argument), CGWVariant::KindName(expected),
                                            CGWVariant::KindName(value.GetKind())));
}
