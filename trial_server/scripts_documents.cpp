// Document scripts and extract templates: every one answers a PDF of the received fields.

#include "pdf_render.h"
#include "scripts.h"

namespace trial {

namespace {

// Answers each printable document with a PDF made from the fields of the request; the store is not
// consulted. The fixed scripts pair a script name with a title in one table, while the extract
// templates share one pattern whose captured groups give the model number, the kind of act and the
// page format. Both ways end in answerDocument, which refuses a request without fields, builds a
// DocumentSpec from the rest and sends the rendered bytes.
struct DocumentScript {
    const char* script;
    const char* title;
};

// Adding a document is one line here.
const DocumentScript kDocuments[] = {
    {"apercu_naissance_pdf.php", "COPIE INTÉGRALE D'ACTE DE NAISSANCE"},
    {"apercu_mariage_pdf.php", "COPIE INTÉGRALE D'ACTE DE MARIAGE"},
    {"apercu_deces_pdf.php", "COPIE INTÉGRALE D'ACTE DE DÉCÈS"},
    {"apercu_celibat_pdf.php", "CERTIFICAT DE CÉLIBAT"},
    {"apercu_non_remariage_pdf.php", "CERTIFICAT DE NON-REMARIAGE"},
    {"apercu_non_divorce_pdf.php", "CERTIFICAT DE NON-DIVORCE"},
    {"apercu_non_inscription_pdf.php", "ATTESTATION DE NON-INSCRIPTION"},
    {"apercu_residence_pdf.php", "CERTIFICAT DE RÉSIDENCE"},
    {"apercu_vie_individuel_pdf.php", "CERTIFICAT DE VIE INDIVIDUEL"},
    {"apercu_vie_collectif_pdf.php", "CERTIFICAT DE VIE COLLECTIF"},
    {"apercu_livret_pdf.php", "EXTRAIT DU LIVRET DE FAMILLE"},
};

void answerDocument(const ScriptRequest& req, httplib::Response& res, const QString& title, const QString& subtitle,
                    bool a5) {
    // Some corrections post their document without the town hall; an empty body was lost or malformed.
    if (req.fields.isEmpty()) throw ScriptError(400, QStringLiteral("Aucune donnée reçue"));
    // The fields go in as received, under the title chosen at registration, so the request cannot
    // change which document is announced.
    DocumentSpec spec = documentFromFields(title, req.fields, a5);
    spec.subtitle = subtitle;
    sendBytes(res, renderPdf(spec), "application/pdf");
}

} // namespace

void registerDocumentScripts(ScriptRegistry& registry, ServerContext&) {
    for (const DocumentScript& d : kDocuments) {
        // The titles hold accented letters, hence fromUtf8 here and fromLatin1 for the plain
        // script names. The handler keeps its own copy of the title, because it runs long after
        // this loop has ended.
        const QString title = QString::fromUtf8(d.title);
        registry.add(QString::fromLatin1(d.script), [title](const ScriptRequest& req, httplib::Response& res) {
            answerDocument(req, res, title, QString(), false);
        });
    }
    // "modele" + model number + act suffix + "_A5" for A5 + ".php".
    registry.addPattern(
        R"(modele(\d+)(_mariage|_deces)?(_A5)?\.php)", [](const ScriptRequest& req, httplib::Response& res) {
            // The groups start at the model number, not at the whole match: "modele3_deces_A5.php"
            // gives "3", "_deces" and "_A5", so the subtitle reads "Modèle 3 — format A5". An
            // absent suffix is empty and falls through to NAISSANCE; an absent "_A5" means A4.
            const QString suffix = req.groups.value(1);
            const bool a5 = !req.groups.value(2).isEmpty();
            const QString act = suffix == QLatin1String("_mariage") ? QStringLiteral("MARIAGE")
                                : suffix == QLatin1String("_deces") ? QStringLiteral("DÉCÈS")
                                                                    : QStringLiteral("NAISSANCE");
            answerDocument(req, res, QStringLiteral("EXTRAIT D'ACTE DE ") + act,
                           QStringLiteral("Modèle %1 — format %2")
                               .arg(req.groups.value(0), a5 ? QStringLiteral("A5") : QStringLiteral("A4")),
                           a5);
        });
}

} // namespace trial
