/*
 * Carries the standard tips as a built-in string table and looks texts up by language and string
 * id. A caller first turns a tip id into a string id with StringId, then passes that to OwnText
 * with the language it wants. The position of a text in its list is what ties it to its tip, so
 * the same order has to hold in each language. The table is constant, and lookups change nothing
 * but the caller's output.
 */
#include "tips/CStandardTips.h"

#include <array>

namespace OrviaData {

namespace {

using TipTexts = std::array<const char*, CStandardTips::c_count>;

// One language with its texts in tip order. The array's size is fixed, but a list with too few
// texts would still compile and leave null pointers at its end, which OwnText cannot assign to a
// string. A new language therefore needs all fourteen texts.
struct Language {
    std::uint16_t languageId;
    TipTexts texts;
};

// Index 0 is tip 1. The ketone text, for example, is at index 6, so it is tip 7 and string 269 + 6
// = 275. Inserting or reordering a line here would shift the meaning of ids unless the other
// languages are changed in the same way. The list is kept apart because two entries use it, 0x409
// and 0x809.
constexpr TipTexts c_english{
    "Check your feet daily",
    "Choose a nutrition goal you can already do",
    "Choose an exercise goal you can already do",
    "Exercise helps keep your blood sugars in range",
    "Exercise is important for good diabetes management",
    "Exercise makes you more fit",
    "Ketones provide you with important information",
    "See your dentist every six months",
    "See your doctor regularly",
    "See your diabetes educator regularly",
    "See your eye doctor annually",
    "Tailor goals to fit your own lifestyle",
    "Take your medication as prescribed",
    "Tell your dentist you have diabetes",
};

// Keyed by the full Windows language identifier, written in hexadecimal: 0x407 is 1031, 0xC0A is
// 3082. Entries are searched one after another, so their order does not affect the result as long
// as no identifier appears twice.
const Language c_languages[] = {
    {0x407,
     {"Kontrollieren Sie täglich Ihre Füße", "Wählen Sie ein Ernährungsziel, das Sie schon erreichen",
      "Wählen Sie ein Bewegungsziel, das Sie schon erreichen",
      "Bewegung hilft, den Blutzucker im Zielbereich zu halten", "Bewegung ist wichtig für eine gute Diabetestherapie",
      "Bewegung macht Sie fitter", "Ketone liefern Ihnen wichtige Informationen",
      "Gehen Sie alle sechs Monate zum Zahnarzt", "Gehen Sie regelmäßig zu Ihrem Arzt",
      "Gehen Sie regelmäßig zu Ihrer Diabetesberatung", "Gehen Sie jährlich zum Augenarzt",
      "Passen Sie Ihre Ziele Ihrem Lebensstil an", "Nehmen Sie Ihre Medikamente wie verordnet",
      "Sagen Sie Ihrem Zahnarzt, dass Sie Diabetes haben"}},
    {0x409, c_english},
    {0x40C,
     {"Examinez vos pieds tous les jours", "Choisissez un objectif alimentaire déjà à votre portée",
      "Choisissez un objectif d'exercice déjà à votre portée", "L'exercice aide à garder votre glycémie dans la cible",
      "L'exercice est important pour bien gérer le diabète", "L'exercice vous met en forme",
      "Les cétones vous donnent des informations importantes", "Consultez votre dentiste tous les six mois",
      "Consultez régulièrement votre médecin", "Consultez régulièrement votre éducateur en diabète",
      "Consultez votre ophtalmologiste chaque année", "Adaptez vos objectifs à votre mode de vie",
      "Prenez vos médicaments comme prescrit", "Dites à votre dentiste que vous êtes diabétique"}},
    {0x410,
     {"Controlla i piedi ogni giorno", "Scegli un obiettivo alimentare già alla tua portata",
      "Scegli un obiettivo di attività fisica già alla tua portata",
      "L'attività fisica aiuta a mantenere la glicemia nei limiti",
      "L'attività fisica è importante per gestire il diabete", "L'attività fisica ti rende più in forma",
      "I chetoni forniscono informazioni importanti", "Vai dal dentista ogni sei mesi", "Vai regolarmente dal medico",
      "Vai regolarmente dall'educatore per il diabete", "Vai dall'oculista una volta all'anno",
      "Adatta gli obiettivi al tuo stile di vita", "Prendi i farmaci come prescritto",
      "Informa il dentista che hai il diabete"}},
    {0x413,
     {"Controleer dagelijks uw voeten", "Kies een voedingsdoel dat u al kunt halen",
      "Kies een bewegingsdoel dat u al kunt halen", "Bewegen helpt uw bloedsuiker binnen de grenzen te houden",
      "Bewegen is belangrijk voor een goede diabetesregeling", "Bewegen maakt u fitter",
      "Ketonen geven u belangrijke informatie", "Ga elk half jaar naar de tandarts", "Ga regelmatig naar uw arts",
      "Ga regelmatig naar uw diabetesverpleegkundige", "Ga elk jaar naar de oogarts",
      "Stem uw doelen af op uw eigen leefstijl", "Neem uw medicijnen in zoals voorgeschreven",
      "Vertel uw tandarts dat u diabetes hebt"}},
    {0x41D,
     {"Kontrollera dina fötter varje dag", "Välj ett kostmål som du redan klarar",
      "Välj ett motionsmål som du redan klarar", "Motion hjälper dig att hålla blodsockret inom målet",
      "Motion är viktigt för en god diabetesbehandling", "Motion gör dig mer vältränad",
      "Ketoner ger dig viktig information", "Gå till tandläkaren var sjätte månad", "Gå regelbundet till din läkare",
      "Gå regelbundet till din diabetessköterska", "Gå till ögonläkaren en gång om året",
      "Anpassa målen efter din egen livsstil", "Ta din medicin enligt ordination",
      "Berätta för tandläkaren att du har diabetes"}},
    {0x809, c_english},
    {0xC0A,
     {"Revise sus pies a diario", "Elija un objetivo de nutrición que ya pueda cumplir",
      "Elija un objetivo de ejercicio que ya pueda cumplir", "El ejercicio ayuda a mantener la glucemia en el objetivo",
      "El ejercicio es importante para controlar la diabetes", "El ejercicio le mantiene en forma",
      "Las cetonas le dan información importante", "Visite al dentista cada seis meses",
      "Visite a su médico con regularidad", "Visite a su educador en diabetes con regularidad",
      "Visite al oftalmólogo una vez al año", "Adapte sus objetivos a su estilo de vida",
      "Tome la medicación según lo prescrito", "Diga a su dentista que tiene diabetes"}},
};

constexpr std::uint32_t c_firstStringId = 269;
// The last id is included: 269 + 14 - 1 = 282.
constexpr std::uint32_t c_lastStringId = c_firstStringId + CStandardTips::c_count - 1;

// Strings are kept in blocks of sixteen; the blocks that hold tip strings.
constexpr std::uint32_t Block(std::uint32_t stringId) { return stringId / 16 + 1; }

} // namespace

std::optional<std::uint32_t> CStandardTips::StringId(std::int32_t tipId)
{
    // Checked before the subtraction, because a tip id below 1 would wrap round to a huge value in
    // the unsigned cast. Tip 1 gives 269 and tip 14 gives 282.
    if (tipId < c_firstTipId || tipId > c_lastTipId) return std::nullopt;
    return c_firstStringId + static_cast<std::uint32_t>(tipId - c_firstTipId);
}

HRESULT CStandardTips::OwnText(std::uint16_t languageId, std::uint32_t stringId, std::string& text)
{
    for (const Language& language : c_languages) {
        // The whole identifier has to match; there is no fallback to a related language. Swiss
        // German (0x807) does not find the 0x407 entry and ends in E_ODT_RESOURCE_ERR.
        if (language.languageId != languageId) continue;
        const std::uint32_t block = Block(stringId);
        // The tips lie in blocks 17 (strings 256 to 271) and 18 (272 to 287). An id outside both,
        // such as 288, is a missing block; one inside them but without a tip, such as 268 or 283,
        // is a missing entry. The block test has to come first, or the entry test would catch both
        // cases and the two errors could no longer be told apart.
        if (block < Block(c_firstStringId) || block > Block(c_lastStringId)) return VELORVIADATALib::E_ODT_RESOURCE_ERR;
        if (stringId < c_firstStringId || stringId > c_lastStringId) return VELORVIADATALib::E_ODT_LOAD_STRING_ERR;
        // Both checks have passed, so the index lies between 0 and 13. On the failing paths the
        // caller's text is left as it was.
        text = language.texts[stringId - c_firstStringId];
        return S_OK;
    }
    return VELORVIADATALib::E_ODT_RESOURCE_ERR;
}

} // namespace OrviaData
