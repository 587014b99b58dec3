/*
 * Stores a CGWVariant as two statement columns, its kind as an integer and its value in the SQLite
 * type matching that kind, and rebuilds a variant from such a column pair. BindVariant and Variant
 * must stay in step: a kind written by one has to be read back the same way by the other.
 */
#include "GWStatement.h"

// The kind is always bound first. Empty becomes NULL, dates become reals, strings become text, and
// every other kind is bound through ToInteger.
CGWStatement& CGWStatement::BindVariant(int kindIndex, int valueIndex, const CGWVariant& value) {
    Bind(kindIndex, int64_t(value.GetKind()));
    switch (value.GetKind()) {
    case CGWVariant::VT_EMPTY:
        return BindNull(valueIndex);
    case CGWVariant::VT_DATE:
        return Bind(valueIndex, value.ToDate());
    case CGWVariant::VT_BSTR:
        return Bind(valueIndex, value.ToString());
    default:
        return Bind(valueIndex, value.ToInteger());
    }
}

// Integer kinds are narrowed by cast, so a stored VT_I2 of 70000 would read back wrapped. Any kind
// not listed, including VT_EMPTY, reads back as an empty variant.
CGWVariant CGWStatement::Variant(int kindColumn, int valueColumn) const {
    switch (CGWVariant::Kind(Int(kindColumn))) {
    case CGWVariant::VT_I2:
        return CGWVariant::FromI2(int16_t(Int(valueColumn)));
    case CGWVariant::VT_I4:
        return CGWVariant::FromI4(int32_t(Int(valueColumn)));
    case CGWVariant::VT_I8:
        return CGWVariant::FromI8(Int(valueColumn));
    case CGWVariant::VT_DATE:
        return CGWVariant::FromDate(Real(valueColumn));
    case CGWVariant::VT_BSTR:
        return CGWVariant::FromString(Text(valueColumn));
    default:
        return CGWVariant();
    }
}
