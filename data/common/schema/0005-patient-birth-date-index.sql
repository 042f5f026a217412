-- Patients found by birth date: the check for a duplicate before a patient
-- is saved and the import's search for a file patient's match look up the
-- few patients born that day rather than reading every patient. A birth
-- date needs no collation, so other programs reading the database (which
-- lack the names' UNICODE_NOCASE) can still use every index it has.
CREATE INDEX PATIENT_Birth ON PATIENT (DateOfBirth);
