select coalesce(json_agg(t), '[]')::text from (
  select o.*,
    (select json_build_object('name', tb.name, 'status', tb.status,
              'areas', (select json_build_object('name', a.name)
                        from areas a where a.id = tb.area_id))
     from tables tb where tb.id = o.table_id) as tables,
    (select json_build_object('full_name', pr.full_name)
     from profiles pr where pr.id = o.waiter_id) as waiter
  from orders o
  where o.status = 'Open'
  order by o.created_at desc
) t
