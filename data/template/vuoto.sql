-- The empty archive: every new archive is a byte copy of the file built from this script.
CREATE TABLE tabInfo (
    AnnoRil   TEXT,
    Operatore TEXT,
    DataCrea  TEXT,
    Versione  TEXT
);

CREATE TABLE tabModQ40 (
    NomeFile        TEXT COLLATE NOCASE,
    NumScheda       TEXT COLLATE NOCASE,
    CodIstCura      TEXT,
    CodUSL          TEXT,
    SiglaPrv        TEXT COLLATE NOCASE,
    GNasc           TEXT,
    MNasc           TEXT,
    ANasc           TEXT,
    CodPrvNasc      TEXT,
    CodPrvRes       TEXT,
    CodCittadinanza TEXT,
    StatCiv         TEXT,
    TitStudio       TEXT,
    CondProf        TEXT,
    PosProf         TEXT,
    RamoAtt         TEXT,
    NatiVivi        TEXT,
    NatiMorti       TEXT,
    AbortSpont      TEXT,
    NumJol          TEXT,
    EtaGest         TEXT,
    SettAmenor      TEXT,
    GInt            TEXT,
    MInt            TEXT,
    AInt            TEXT,
    GCer            TEXT,
    MCer            TEXT,
    ACer            TEXT,
    Certificazione  TEXT,
    Urgenza         TEXT,
    Assenso         TEXT,
    Luogo           TEXT,
    TipoInt         TEXT,
    TipoIntAltro    TEXT,
    TerAnta         TEXT,
    RegRicovero     TEXT,
    DurataDeg       TEXT,
    Complicazioni   TEXT,
    DatiOK          INTEGER NOT NULL DEFAULT 0,
    MalfFet         TEXT
);

CREATE INDEX idxSchede ON tabModQ40 (NomeFile, NumScheda);

-- Complete records with the computed province and date columns (an empty or
-- missing date part reads '99'); its text is rewritten at run time by the
-- record list and the questionnaire.
CREATE VIEW qrySchedeQ40 AS
SELECT tabModQ40.*,
       iif(substr(CodPrvNasc, 1, 3) = '000', Val(substr(CodPrvNasc, -3)), Val(substr(CodPrvNasc, 1, 3))) AS CPNasc,
       iif(substr(CodPrvRes, 1, 3) = '000', Val(substr(CodPrvRes, -3)), Val(substr(CodPrvRes, 1, 3))) AS CPRES,
       iif(coalesce(GCer, '') = '', '99', GCer) AS ggCer,
       iif(coalesce(MCer, '') = '', '99', MCer) AS mmCer,
       iif(coalesce(ACer, '') = '', '99', ACer) AS aaCer,
       iif(coalesce(GNasc, '') = '', '99', GNasc) AS ggNasc,
       iif(coalesce(MNasc, '') = '', '99', MNasc) AS mmNasc,
       iif(coalesce(ANasc, '') = '', '99', ANasc) AS aaNasc
FROM tabModQ40
WHERE tabModQ40.DatiOK <> 0
ORDER BY tabModQ40.NomeFile, tabModQ40.NumScheda;
