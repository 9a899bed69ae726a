#pragma once
// The number rules of number_format.h for Qt text.
#include "number_format.h"

#include <QString>
#include <QStringView>

namespace runefold {

double LeadingNumber(QStringView text);
QString NumberText(double value);
QString NumberText(float value);
QString SizeText(double points);

}  // namespace runefold
