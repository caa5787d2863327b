select coalesce(json_agg(t), '[]')::text from (
  select o.id, o.total_amount, o.status, o.created_at,
    (select json_build_object('full_name', pr.full_name)
     from profiles pr where pr.id = o.waiter_id) as waiter
  from orders o
  where o.created_at >= '@START@'
) t
