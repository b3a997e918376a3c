/******************************************************************************/

CREATE DOMAIN DMN_VEX_TLS AS VARCHAR(8) CHARACTER SET NONE NOT NULL
CHECK (value in ("none", "may", "starttls", "tls")) COLLATE NONE;

ALTER TABLE VEX_MOD ADD SMTP_TLS DMN_VEX_TLS DEFAULT "may";

ALTER TABLE VEX_MOD ADD FTP_TLS DMN_VEX_TLS DEFAULT "none";
