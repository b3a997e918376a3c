/* The worker looks for waiting jobs by their status every few seconds, also
   when idle; sent jobs pile up for years, so the look-up goes through an
   index rather than over every job ever queued. */

CREATE INDEX IX_VEX_JOB_STATUS ON VEX_JOB (STATUS);
