-- Reference database CodOmbur.dat. All codes are TEXT and keep their leading zeros.
CREATE TABLE Comuni_Residenza (CodComune TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, Comune TEXT NOT NULL);
CREATE TABLE Comuni_Aborto (CodComune TEXT NOT NULL PRIMARY KEY, CodProvincia TEXT NOT NULL, CodRegione TEXT NOT NULL, Comune TEXT NOT NULL);
CREATE TABLE Cittadinanze (CodCittadinanza TEXT NOT NULL PRIMARY KEY COLLATE NOCASE, Cittadinanza TEXT NOT NULL, CodContinente INTEGER NOT NULL);
CREATE TABLE Istituti ("Codice istituto" TEXT NOT NULL PRIMARY KEY, Denominazione TEXT, "Codice regione" TEXT, "Codice provincia" TEXT, "Codice ASL" TEXT, "Codice comune" TEXT, CodPrvCom TEXT, "Denominazione comune" TEXT, "Indirizzo istituto" TEXT, CAP TEXT, "Sigla provincia" TEXT);
CREATE TABLE "Unità Sanitarie Locali" ("Codice Regione" TEXT NOT NULL, "Codice ASL" TEXT NOT NULL, "Denominazione USL" TEXT, Provincia TEXT, PRIMARY KEY ("Codice Regione","Codice ASL"));
CREATE TABLE Lista_Province (Sigla TEXT NOT NULL COLLATE NOCASE, CodProvincia TEXT NOT NULL PRIMARY KEY, CodRegione TEXT NOT NULL, Provincia TEXT NOT NULL);
CREATE TABLE Regioni (Cod_Regione TEXT NOT NULL PRIMARY KEY, Regione TEXT NOT NULL);

CREATE INDEX Comuni_Aborto_Provincia ON Comuni_Aborto (CodProvincia, CodRegione);
CREATE INDEX Comuni_Aborto_Comune ON Comuni_Aborto (Comune);
CREATE INDEX Istituti_Comune ON Istituti ("Codice comune");
CREATE INDEX Istituti_Denominazione_comune ON Istituti ("Denominazione comune");
CREATE UNIQUE INDEX Lista_Province_Sigla ON Lista_Province (Sigla);
-- The institute code is the key by its value: "1000401" is the institute "01000401".
CREATE UNIQUE INDEX Istituti_Codice_valore ON Istituti (CAST("Codice istituto" AS INTEGER)) WHERE "Codice istituto" <> '' AND "Codice istituto" NOT GLOB '*[^0-9]*';
