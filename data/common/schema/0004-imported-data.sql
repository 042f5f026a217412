-- The data each automatic import merged, by the digest of the patient's
-- data in the file they came from, written in the transaction that stores
-- them: an import that ended before it could note the merge in its own
-- record learns here whether the data went in. A digest names no patient
-- and stays when the patient is deleted, as the import's own record does.
CREATE TABLE IMPORTED_DATA (
    DataDigest VARCHAR(64) PRIMARY KEY);
