/*
 * Looks up event names in a fixed table, one row per code and one column per language, and builds
 * the text that an event slot is written with. EventName is the only reader of the table and does
 * both range checks; EventSlotValue relies on it for each name and adds the conversion from UTF-8
 * to the OEM page. No state is kept between calls. Because a row's position is its code, inserting
 * or removing a row would rename the events after it.
 */
#include "drivers/serial/VelTSR32/TsrEventNames.h"

#include <array>

#include "drivers/serial/DriverExceptions.h"
#include "drivers/serial/VelTSR32/TsrOemText.h"

namespace beacon::tessera {
namespace {

using Names = std::array<const char*, kLanguages>;

// Row n holds code n; an empty row is a code without an event.
constexpr std::array<Names, kEventCodes> kEventNames = {{
    {"Kein Event", "No Event", "Aucun Événement", "Nigún Evento", "Nessun Evento", "Geen Episode", "Ingen Händelse"},
    {"Vor Mahlzeit", "Before Meal", "Avant repas", "Antes de comida", "Prima pasti", "Voor maaltijd", "Före måltid"},
    {"Nach Mahlzeit", "After Meal", "Après repas", "Después d/comer", "Dopo i pasti", "Na maaltijd", "Efter måltid"},
    {"Imbiss", "Snack", "Casse-croûte", "Merienda", "Merenda", "Hapje", "Mellanmål"},
    {"Schlafenszeit", "Bed Time", "Hr du coucher", "Hora de dormir", "Durante sonno", "Bedtijd", "Läggdags"},
    {"Aufwachzeit", "Wakeup Time", "Hr du lever", "Hr de despertar", "Sveglia", "Tijd wakker", "Uppvaknande"},
    {"Nacht", "Night Time", "Nuit", "Noche", "Notte", "Tijd nacht", "Natt"},
    {},
    {"Daten verbinden", "Link Last Rec", "Enreg précédent", "Unir Últ Result", "Collega dato", "Combineer Vorig",
     "KopplSenastPost"},
    {"Hyposymptome", "Feel Hypo.", "Sensation hypo", "Siente hipo.", "Sentire Ipo", "Voel Hypo", "Känner sig hypo"},
    {"Vor Frühstück", "Before Brekfast", "Avant pt-déj", "Antes desayuno", "Pre colazione", "Voor ontbijt",
     "Före frukost"},
    {"Nach Frühstück", "After Breakfast", "Après pt-déj", "Desp. desayuno", "Dopo colazione", "Na ontbijt",
     "Efter frukost"},
    {"Vor Mittagessen", "Before Lunch", "Avant déj", "Antes comida", "Prima di pranzo", "Voor lunch", "Före lunch"},
    {"Nach Mittagess.", "After Lunch", "Après déj", "Desp. comida", "Dopo pranzo", "Na lunch", "Efter lunch"},
    {"Vor Abendessen", "Before Dinner", "Avant dîner", "Antes cena", "Prima di cena", "Voor diner", "Före middag"},
    {"Nach Abendessen", "After Dinner", "Après dîner", "Desp. cena", "Dopo cena", "Na diner", "Efter middag"},
    {},
    {"Anderes Essen", "Different Food", "Nourriture diff", "Alimento distin", "Cibo diverso", "Ander eten",
     "Annan mat"},
    {"Zuviel gegessen", "Over Ate", "Trop mangé", "Comió demasiado", "Mangiato troppo", "Teveel geg.",
     "Åt för mycket"},
    {"Zuwenig gegess.", "Under Ate", "Pas assez mangé", "Comió muy poco ", "Mangiato poco", "Te weinig geg.",
     "Åt för litet"},
    {"Fasten", "Fasting", "A jeun", "En ayunas", "Digiuno", "Vasten", "Fastar"},
    {"Mahlz. Überspr.", "Skipped Meal", "Repas sauté", "No comió", "Salto pasto", "Maal overgesl.", "Åt ej måltid"},
    {"Alkohol getr.", "Drank Alcohol", "Alcool consommé", "Bebió alcohol", "Bevuto alcool", "Dronk alcohol",
     "Drack alkohol"},
    {"Vor Sport", "Before Exercise", "Avant exercice", "Pre-ejercicio", "Prima esercizio", "Voor oefeningen",
     "Före motion"},
    {"Nach Sport", "After Exercise", "Après exercice", "Post-ejercicio", "Dopo esercizio", "Na oefeningen",
     "Efter motion"},
    {"Aktiv", "Active", "Actif", "Activo (activa)", "Attivo", "Actief", "Aktiv"},
    {"Nicht aktiv", "Inactive", "Inactif", "Inactivo", "Inattivo", "Niet actief", "Inaktiv"},
    {"Urlaub", "Vacation", "Vacances", "Vacación", "Vacanza", "Vakantie", "Semester"},
    {"Überz.symptome", "Feel High Sugar", "Sensation hyper", "Siente az. alta", "Sentire Iper", "Voel hoge ^",
     "KännerHögSocker"},
    {"Stress", "Stress", "Stress", "Tensión", "Stress", "Stress", "Stress"},
    {"Infektion", "Infection", "Infection", "Infección", "Infezione", "Infectie", "Infektion"},
    {"Krankheit", "Illness", "Maladie", "Enfermedad", "Malattia", "Ziekte", "Sjukdom"},
    {"Menstruation", "Menses", "Règles", "Menstruación", "Mestruazioni", "Ongesteld", "Mens"},
    {"Ungültiger Test", "Invalid Test", "Test annulé", "Prueba inválid.", "Test non valido", "Ongeldige test",
     "Ogiltig test"},
    {"Sonst. Ergebnis", "Other's Result", "Résultat autre", "Result. otros", "Altri risultati", "Resultaat/ander",
     "Annans resultat"},
    {"Orales Medikam.", "Oral Medication", "Remède vx orale", "Medicamen. oral", "Ipoglic. orali", "In te nemen",
     "Medicin oralt"},
    {"Benutzerdef.", "User Defined", "Utilisateur déf", "Def. p/usuario", "Specif utente", "Gebruiker",
     "Användardefin."},
    {"Neue Zeitzone", "New Time Zone", "Nouv fuseau hr", "Nva zona tiempo", "Nuov zon oraria", "Nieuwe tijdzone",
     "Ny tidszon"},
    {"Hitze", "Hot Outdoors", "Chaleur ext", "Calor exterior", "Esterno caldo", "Warm buiten", "Varmt utomhus"},
    {"Kälte", "Cold Outdoors", "Froid ext", "Frío exterior", "Esterno freddo", "Koud buiten", "Kallt utomhus"},
    {"H. Luftfeuchte", "High Humidity", "Humidité élevée", "Humedad alta", "Alta umidità", "Heel vochtig",
     "Hög luftfuktig"},
    {"L1-Control", "L1 Control", "Contrôle L1", "Control L1", "Controllo L1", "L1 controle", "L1 kontroll"},
    {"L3-Control", "L3 Control", "Contrôle L3", "Control L3", "Controllo L3", "L3 controle", "L3 kontroll"},
    {"L2-Control", "L2 Control", "Contrôle L2", "Control L2", "Controllo L2", "L2 controle", "L2 kontroll"},
    {"Katheter neu", "New Pump Tubing", "Nouv tube pompe", "Nva tubo bomba", "Nuovo catetere", "Nieuwe pomp",
     "Ny pumpslang"},
}};

} // namespace

std::optional<std::string_view> EventName(int code, int language)
{
    // Tested before the code, so a language outside 1..7 throws even for a code such as 7 that has
    // no name to give. PutEventList uses this with code 0 just to test a language.
    if (language < 1 || language > kLanguages)
        throw serialdrv::ERangeError(serialdrv::kRangeErrorText);
    // The code range comes first, so the table is not indexed with -1 or 45. An empty row is
    // value-initialised to null pointers, and looking at its German entry is enough as long as a
    // row is filled completely or not at all; a row lacking only a later name would pass here and
    // then build a view from a null pointer.
    if (code < 0 || code >= kEventCodes || kEventNames[code][0] == nullptr)
        return std::nullopt;
    // Languages count from 1 and columns from 0: code 4 in language 2 reads row 4, column 1, Bed
    // Time. The view points at a string literal, so it stays valid for the whole run.
    return kEventNames[code][language - 1];
}

// Code 4 with languages 12 gives 4,Schlafenszeit,Bed Time. Names follow the order of the digits,
// so 21 puts the English one first, and a repeated digit repeats its name.
std::optional<std::string> EventSlotValue(int code, std::string_view languages, uint32_t oemPage)
{
    // Language 1 is a fixed valid column, so this asks about the code alone. Whether a name exists
    // depends only on the code, which is why the loop below can dereference each result without
    // testing it.
    if (!EventName(code, 1))
        return std::nullopt;
    std::string value = std::to_string(code);
    // Only the names need converting; the code and the commas are plain ASCII. A digit outside
    // 1..7 throws out of EventName here, so no half-built value is returned. An empty selection
    // leaves just the code.
    for (const char digit : languages)
        value += "," + Utf8ToOem(*EventName(code, digit - '0'), oemPage);
    return value;
}

} // namespace beacon::tessera
