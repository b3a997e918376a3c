/******************************************************************************/

CREATE DOMAIN DMN_VEX_KON_MODE AS VARCHAR(32) CHARACTER SET NONE NOT NULL
CHECK (value in ("kmOdb", "kmDos")) COLLATE NONE;

ALTER TABLE VEX_MOD ADD KONMODE DMN_VEX_KON_MODE DEFAULT "kmOdb";
