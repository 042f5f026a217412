-- A value that changes with the notes of merged data: each import's commit
-- writes a new one with its note. A copy of the database from another time
-- (a restore, a file put back by hand) holds another value, so an automatic
-- import that has checked its own record against the notes while the
-- database held one value need not check them again while it holds it.
ALTER TABLE DATABASE_INFO ADD COLUMN ImportedDataVersion VARCHAR(32);
UPDATE DATABASE_INFO SET ImportedDataVersion = lower(hex(randomblob(16)));
