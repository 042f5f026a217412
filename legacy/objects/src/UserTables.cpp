/*
 * Pairs the fields of three record types with their database columns, one map for each type. Every
 * map is a function-local static, built on the first call and then shared by reference, so callers
 * must not expect a copy of their own.
 */
#include "UserTables.h"

#include "JXComObj/JXComObj.h"

namespace JXComObj {

using namespace JXCOMOBJLib;

const std::vector<FieldMap>& UserData1Map()
{
    using R = tagUSERDATA1;
    // The quoted names are the table's and often differ from the members, as with m_lID and UID or
    // m_bAdminKZ and Admin. A member can be renamed freely, but a changed string no longer meets
    // its column.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "UID", LongAlways),
        JX_FIELD(R, m_szTitle, "Title", Text),
        JX_FIELD(R, m_szLastName, "LastName", Text),
        JX_FIELD(R, m_szFirstName, "FirstName", Text),
        JX_FIELD(R, m_szUserName, "UserName", Text),
        JX_FIELD(R, m_szPassWord, "PassWd", Text),
        JX_FIELD(R, m_bAdminKZ, "Admin", Long),
        JX_FIELD(R, m_bDeleted, "Deleted", Long),
    };
    return map;
}

const std::vector<FieldMap>& UserData2Map()
{
    using R = tagUSERDATA2;
    // There is no ID among these columns, so the record does not say whose it is; CUser passes the
    // operator's ID to the gateway separately.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_szStreet1, "Street1", Text),
        JX_FIELD(R, m_szStreet2, "Street2", Text),
        JX_FIELD(R, m_szPostal, "Postal", Text),
        JX_FIELD(R, m_szCity, "City", Text),
        JX_FIELD(R, m_szState, "State", Text),
        JX_FIELD(R, m_szCountry, "Country", Text),
        JX_FIELD(R, m_szOperatorID, "OperatorID", Text),
        JX_FIELD(R, m_szPhone, "Phone", Text),
        JX_FIELD(R, m_szFax, "Fax", Text),
        JX_FIELD(R, m_szMobile, "Mobile", Text),
        JX_FIELD(R, m_szPager, "Pager", Text),
        JX_FIELD(R, m_szEmergency, "Emergency", Text),
        JX_FIELD(R, m_szModem, "Modem", Text),
        JX_FIELD(R, m_szEmail, "EMail", Text),
        JX_FIELD(R, m_lDepartment, "Department", Long),
        JX_FIELD(R, m_szDirectNumber, "DirectNumber", Text),
        JX_FIELD(R, m_sKindOf, "KindOf", Short),
    };
    return map;
}

const std::vector<FieldMap>& DatabaseMap()
{
    using R = tagDATABASE;
    // The record has two IDs: its own in DBID and one in UID. Its name goes to KurzText and its
    // description to LangText.
    static const std::vector<FieldMap> map = {
        JX_FIELD(R, m_lID, "DBID", LongAlways),
        JX_FIELD(R, m_lUID, "UID", LongAlways),
        JX_FIELD(R, m_szName, "KurzText", Text),
        JX_FIELD(R, m_szDescription, "LangText", Text),
        JX_FIELD(R, m_bAll, "Alle", Long),
        JX_FIELD(R, m_bGuest, "Gast", Long),
    };
    return map;
}

} // namespace JXComObj
