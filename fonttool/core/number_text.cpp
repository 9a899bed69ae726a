#include "number_text.h"

namespace runefold {

double LeadingNumber(QStringView text) {
  const QByteArray utf8 = text.toUtf8();
  return LeadingNumber(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

QString NumberText(double value) { return QString::fromStdString(NumberString(value)); }
QString NumberText(float value) { return QString::fromStdString(NumberString(value)); }
QString SizeText(double points) { return QString::fromStdString(SizeString(points)); }

}  // namespace runefold
