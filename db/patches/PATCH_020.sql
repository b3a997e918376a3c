/* The dashboard shows the jobs of one state newest first, a page at a time:
   this index gives a page of the latest jobs of a state without sorting
   all the rows the state has collected. */

CREATE DESCENDING INDEX IDX_VEX_JOB_STATUS_DESC ON VEX_JOB (STATUS, JOBID);
