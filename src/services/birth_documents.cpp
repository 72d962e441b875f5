#include "services/birth_documents.h"

namespace BirthDocuments {

Fields copyBody(const NewBirthForm&) {
    return {};
}

Fields extractBody(const NewBirthForm&, const Row&) {
    return {};
}

void _afficherApercuPDF(QWidget*, NewBirthForm) {}

void _afficherExtraitPDF(QWidget*, NewBirthForm) {}

} // namespace BirthDocuments
