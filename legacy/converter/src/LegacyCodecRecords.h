#pragma once
// Between the legacy object model's records (Windows-1252 character arrays,
// text pointers) and the exchange-file codec's (UTF-8 texts, 4-byte text
// markers). Each record's fields are listed once for both directions.
//
// ToCodec: a text pointer becomes the marker 1 when it points at a text, 0
// when null (never an address). FromCodec: text pointers and item arrays
// come back null; the caller attaches the texts of the entry's blocks.
#include "JXComObj/JXComObj.h"
#include "VelKjfFormat/Records.h"

namespace VelKjfConv {

namespace JX = JXCOMOBJLib;
namespace KF = VelKjfFormat;

KF::tagCODINGENTRY ToCodec(const JX::tagCODINGENTRY& r);
KF::tagUNITRANGEENTRY ToCodec(const JX::tagUNITRANGEENTRY& r);
KF::tagPATIENTDATA1 ToCodec(const JX::tagPATIENTDATA1& r);
KF::tagPATIENTDATA2 ToCodec(const JX::tagPATIENTDATA2& r);
KF::tagPATIENTDATA3 ToCodec(const JX::tagPATIENTDATA3& r);
KF::tagPATIENTDATA4 ToCodec(const JX::tagPATIENTDATA4& r);
KF::tagPATIENTDATA5 ToCodec(const JX::tagPATIENTDATA5& r);
KF::tagPATIENTDATA6 ToCodec(const JX::tagPATIENTDATA6& r);
KF::tagLOGBOOKENTRYX ToCodec(const JX::tagLOGBOOKENTRYX& r);
KF::tagNOTE ToCodec(const JX::tagNOTE& r);
KF::tagVISIT ToCodec(const JX::tagVISIT& r);
KF::tagMEASENTRY ToCodec(const JX::tagMEASENTRY& r);
KF::tagCOMPLIC ToCodec(const JX::tagCOMPLIC& r);
KF::tagCOMPLICDATA ToCodec(const JX::tagCOMPLICDATA& r);
KF::tagMEDICATN ToCodec(const JX::tagMEDICATN& r);
KF::tagMEDIDATA ToCodec(const JX::tagMEDIDATA& r);
KF::tagEDUCATN ToCodec(const JX::tagEDUCATN& r);
KF::tagQOL ToCodec(const JX::tagQOL& r);
KF::tagTHERAPYENTRY ToCodec(const JX::tagTHERAPYENTRY& r);
KF::tagTHERAPYPLANENTRY ToCodec(const JX::tagTHERAPYPLANENTRY& r);
KF::tagBASALRATEENTRY ToCodec(const JX::tagBASALRATEENTRY& r);

JX::tagCODINGENTRY FromCodec(const KF::tagCODINGENTRY& r);
JX::tagUNITRANGEENTRY FromCodec(const KF::tagUNITRANGEENTRY& r);
JX::tagPATIENTDATA1 FromCodec(const KF::tagPATIENTDATA1& r);
JX::tagPATIENTDATA2 FromCodec(const KF::tagPATIENTDATA2& r);
JX::tagPATIENTDATA3 FromCodec(const KF::tagPATIENTDATA3& r);
JX::tagPATIENTDATA4 FromCodec(const KF::tagPATIENTDATA4& r);
JX::tagPATIENTDATA5 FromCodec(const KF::tagPATIENTDATA5& r);
JX::tagPATIENTDATA6 FromCodec(const KF::tagPATIENTDATA6& r);
JX::tagLOGBOOKENTRYX FromCodec(const KF::tagLOGBOOKENTRYX& r);
JX::tagNOTE FromCodec(const KF::tagNOTE& r);
JX::tagVISIT FromCodec(const KF::tagVISIT& r);
JX::tagMEASENTRY FromCodec(const KF::tagMEASENTRY& r);
JX::tagCOMPLIC FromCodec(const KF::tagCOMPLIC& r);
JX::tagCOMPLICDATA FromCodec(const KF::tagCOMPLICDATA& r);
JX::tagMEDICATN FromCodec(const KF::tagMEDICATN& r);
JX::tagMEDIDATA FromCodec(const KF::tagMEDIDATA& r);
JX::tagEDUCATN FromCodec(const KF::tagEDUCATN& r);
JX::tagQOL FromCodec(const KF::tagQOL& r);
JX::tagTHERAPYENTRY FromCodec(const KF::tagTHERAPYENTRY& r);
JX::tagTHERAPYPLANENTRY FromCodec(const KF::tagTHERAPYPLANENTRY& r);
JX::tagBASALRATEENTRY FromCodec(const KF::tagBASALRATEENTRY& r);

// A text of a text block as the legacy model holds it: a new zero-ended
// Windows-1252 copy from the task allocator (the receiver frees it).
char* TaskText(const std::string& utf8);
// A legacy text (null: empty) as UTF-8.
std::string Utf8Text(const char* text);

} // namespace VelKjfConv
